// The simulator's persistent state: one record file "state" beside the chip
// image "chip" and the request log "journal" in the simulator's folder. Every
// process that touches the simulated flash (the updater, the "/bin/dd"
// stand-in, a test) opens a session, which holds an exclusive flock on the
// record for its whole length, so they all see one chip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace flashsim {

inline constexpr int kDevices = 8;

// The kinds of operation a fault can be injected into.
enum class OpKind : uint32_t { Read = 0, Write = 1, Erase = 2, Request = 3 };
inline constexpr int kOpKinds = 4;

struct WindowRecord {
  uint32_t present;     // 0: no such device
  uint32_t start;       // flash address
  uint32_t size;        // bytes
  uint32_t dataLength;  // highest byte written since the last erase (chip table)
};

struct FaultRecord {
  uint32_t active;
  OpKind kind;
  int32_t device;  // -1: any device
  uint32_t nth;    // 1-based count of that kind of operation on the device
  int32_t error;   // errno the failing operation reports
};

struct FlipRecord {
  int32_t device;   // -1: none
  uint32_t offset;  // byte offset in the device's window
  uint8_t mask;
  uint32_t times;  // reads still to be disturbed
};

inline constexpr int kMaxFaults = 8;
inline constexpr int kMaxPids = 32;
inline constexpr uint32_t kStateMagic = 0x4D53494Du;  // "MISM"

struct StateRecord {
  uint32_t magic;
  uint32_t chipBase;  // flash address of the chip's first byte
  uint32_t chipSize;
  uint32_t eraseBlock;
  WindowRecord windows[kDevices];
  uint32_t kindFlags;      // answer of system call 401
  int32_t kindError;       // errno of system call 401, 0 for success
  int32_t bufferError[2];  // errno of system call 405 for 0 (free) and 1 (allocate)
  uint32_t chipUnits;      // units of the last single-chip format
  uint64_t requests;       // operations counted so far
  uint64_t cutAt;          // the operation at which the power fails, 0 for never
  uint32_t dead;           // the power failed
  int32_t pids[kMaxPids];
  FaultRecord faults[kMaxFaults];
  uint32_t opCounts[kOpKinds][kDevices];
  FlipRecord flip;
};

// The record file is shared by programs of both widths (a host test sets up
// the chip an arm updater under qemu then flashes): one layout for both.
static_assert(sizeof(StateRecord) == 624);
static_assert(offsetof(StateRecord, requests) == 168);
static_assert(offsetof(StateRecord, flip) == 604);

// Whether the length bytes from flash address start all lie on the chip.
bool insideChip(const StateRecord &state, uint32_t start, uint64_t length);

// Geometry of a new simulated chip.
struct Geometry {
  uint32_t chipBase = 0;
  uint32_t chipSize = 0;
  uint32_t eraseBlock = 0x10000;
};

// An open session on the simulator in folder: the state record and the lock
// bits (one byte per erase block, 1 locked) are read at the start and, when
// changed, written back at the end.
class Session {
 public:
  explicit Session(const std::filesystem::path &folder);
  ~Session();
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // Creates the folder's files for an erased chip with every block locked.
  static void create(const std::filesystem::path &folder, const Geometry &geometry);

  StateRecord &state() {
    dirty_ = true;
    return state_;
  }
  const StateRecord &view() const { return state_; }
  std::vector<uint8_t> &locks() {
    dirty_ = true;
    return locks_;
  }
  const std::vector<uint8_t> &lockView() const { return locks_; }

  // Chip bytes at a chip offset; both check the range against the chip.
  bool readChip(uint64_t offset, void *buffer, size_t length) const;
  bool writeChip(uint64_t offset, const void *buffer, size_t length);
  void appendJournal(const std::string &line);
  // Writes a changed state back now (before the process may die).
  void flush();

 private:
  std::filesystem::path folder_;
  int stateFd_ = -1;
  int chipFd_ = -1;
  StateRecord state_{};
  std::vector<uint8_t> locks_;
  bool dirty_ = false;
};

}  // namespace flashsim
