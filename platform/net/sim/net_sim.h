// The network simulator as tests see it. Its state is one record file
// "/.approot/net/state" (fixed-width, little-endian, the same for the host
// and the 32-bit arm build): the interface table and the faults. No state
// file, no interfaces. "/proc/net/dev" is made from the table unless a raw
// text "/.approot/net/proc-net-dev" is there; "/proc/net/bonding/<bond>" is
// the raw text "/.approot/net/bonding/<bond>". Every request is appended to
// "/.approot/net/journal".
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace netsim {

inline constexpr const char *kFolder = "/.approot/net";
inline constexpr const char *kTestRootMarker = "/.approot/test-root";
inline constexpr uint32_t kStateMagic = 0x5445494Eu;  // "NIET"
inline constexpr int kMaxInterfaces = 16;
inline constexpr int kMaxFaults = 8;

struct InterfaceRecord {
  char name[16] = {};
  uint32_t flags = 0;  // IFF_* (IFF_UP, IFF_RUNNING, IFF_MASTER, ...)
  uint8_t hardwareAddress[6] = {};
  uint16_t hasHardwareAddress = 0;
  uint32_t address = 0;  // network byte order, 0: none
  uint32_t netmask = 0;  // network byte order
  int32_t mtu = 1500;
  int32_t mtuMin = 68;
  int32_t mtuMax = 65535;
  int32_t speed = 1000;  // Mb/s, ETHTOOL_GSET's answer
  int32_t duplex = 1;
  int32_t ethtoolError = 0;  // errno of ETHTOOL_GSET, 0: it answers
};
static_assert(sizeof(InterfaceRecord) == 60);

// Socket: the nth NetSocket fails. Request: the nth request of that number on
// the target interface ("" any). TextOpen, TextRead: the nth open of the text
// fails, or its reads fail (target "dev" or the bond's name).
enum class FaultKind : uint32_t { Socket = 0, Request = 1, TextOpen = 2, TextRead = 3 };

struct FaultRecord {
  FaultKind kind = FaultKind::Socket;
  uint32_t request = 0;
  char target[16] = {};
  uint32_t nth = 1;   // 1-based
  int32_t error = 0;  // errno
  uint32_t seen = 0;  // matching operations so far
};
static_assert(sizeof(FaultRecord) == 36);

struct StateRecord {
  uint32_t magic = kStateMagic;
  uint32_t interfaceCount = 0;
  uint32_t faultCount = 0;
  InterfaceRecord interfaces[kMaxInterfaces];
  FaultRecord faults[kMaxFaults];
};
static_assert(sizeof(StateRecord) == 12 + 60 * 16 + 36 * 8);

// Builders for tests.
InterfaceRecord Interface(const std::string &name, uint32_t flags, const char *address = nullptr,
                          const char *netmask = "255.255.255.0");
FaultRecord Fault(FaultKind kind, const std::string &target, uint32_t nth, int error, uint32_t request = 0);

// The state in folder (the simulator folder as the caller sees it).
void WriteState(const std::filesystem::path &folder, const std::vector<InterfaceRecord> &interfaces,
                const std::vector<FaultRecord> &faults = {});
StateRecord ReadState(const std::filesystem::path &folder);
std::vector<std::string> Journal(const std::filesystem::path &folder);

}  // namespace netsim
