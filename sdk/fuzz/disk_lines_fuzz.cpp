// Lines of the disk tools: an sfdisk partition line, and a member's "state"
// line with its "slot" line (the input split at its first newline).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "raid_disk_state.h"
#include "sfdisk_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  input = input.substr(0, input.find('\0'));
  unsigned start = 0, id = 0;
  long long sectors = 0;
  RCISfdiskLineParse(input.c_str(), &start, &id, &sectors);
  size_t newline = input.find('\n');
  std::string state = input.substr(0, newline);
  std::string slot = newline == std::string::npos ? "" : input.substr(newline + 1);
  int first = RaidIDiskStateOf(state.c_str(), nullptr);
  int withSlot = RaidIDiskStateOf(state.c_str(), slot.c_str());
  if (withSlot < 0 || withSlot > 4 || first < -1 || first > 4) std::abort();
  if (first >= 0 && first != withSlot) std::abort();
  return 0;
}
