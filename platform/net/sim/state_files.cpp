/*
 * Fills and stores the simulator's state record and reads back what the simulated backend leaves
 * behind. Interface and Fault build single records, WriteState packs lists of them into one
 * fixed-size StateRecord and writes its raw bytes to folder/"state", and ReadState loads those
 * bytes back and checks the magic. Journal returns the request log line by line.
 */
#include <arpa/inet.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "net_sim.h"

namespace netsim {

InterfaceRecord Interface(const std::string &name, uint32_t flags, const char *address, const char *netmask) {
  InterfaceRecord record;
  // At most 15 bytes are copied and the 16th stays zero from the default initializer, so the name
  // is always terminated; a longer name is cut to 15 characters.
  std::strncpy(record.name, name.c_str(), sizeof record.name - 1);
  record.flags = flags;
  if (address != nullptr) {
    // inet_pton stores network byte order, as the record expects; with no address both fields stay
    // 0, which the record treats as no address.
    inet_pton(AF_INET, address, &record.address);
    inet_pton(AF_INET, netmask, &record.netmask);
  }
  return record;
}

FaultRecord Fault(FaultKind kind, const std::string &target, uint32_t nth, int error, uint32_t request) {
  FaultRecord fault;
  fault.kind = kind;
  fault.request = request;
  std::strncpy(fault.target, target.c_str(), sizeof fault.target - 1);
  fault.nth = nth;
  fault.error = error;
  return fault;
}

void WriteState(const std::filesystem::path &folder, const std::vector<InterfaceRecord> &interfaces,
                const std::vector<FaultRecord> &faults) {
  // Checked before copying, because the arrays hold only 16 interfaces and 8 faults.
  if (interfaces.size() > kMaxInterfaces || faults.size() > kMaxFaults)
    throw std::invalid_argument("network simulator: too many interfaces or faults");
  // Slots past the counts keep their default values.
  StateRecord state;
  state.interfaceCount = static_cast<uint32_t>(interfaces.size());
  state.faultCount = static_cast<uint32_t>(faults.size());
  std::copy(interfaces.begin(), interfaces.end(), state.interfaces);
  std::copy(faults.begin(), faults.end(), state.faults);
  std::filesystem::create_directories(folder);
  // trunc replaces any earlier state. The struct's bytes are written as they are, so the
  // static_asserts in the header fix the layout.
  std::ofstream out(folder / "state", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(&state), sizeof state);
  // A file that failed to open also fails the write, so both cases end here.
  if (!out) throw std::runtime_error("network simulator: cannot write the state");
}

StateRecord ReadState(const std::filesystem::path &folder) {
  StateRecord state;
  std::ifstream in(folder / "state", std::ios::binary);
  in.read(reinterpret_cast<char *>(&state), sizeof state);
  // A missing file, a short read or a wrong magic are all reported as no state.
  if (!in || state.magic != kStateMagic) throw std::runtime_error("network simulator: no state");
  return state;
}

std::vector<std::string> Journal(const std::filesystem::path &folder) {
  // With no journal, getline fails at once and the result is empty.
  std::ifstream in(folder / "journal");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace netsim
