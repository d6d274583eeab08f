// The event-log probe: built by the host and the arm build, it writes the
// same records into the event log at its argument, with a small maximum so
// that the ring wraps and drops records:
//   event_log_probe PATH
// The two builds' files differ only in the records' times.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "log_internal.h"
#include "velt/log.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: event_log_probe PATH\n");
    return 2;
  }
  setenv("USERNAME", "probe", 1);
  gVELTLogMaximum = 600;
  for (int i = 0; i < 12; ++i) {
    std::string text = "record " + std::to_string(i) + std::string(static_cast<size_t>(i) * 7, 'x');
    if (VELTLogWriteRecord(argv[1], i % 4, 0x12A00000u + static_cast<unsigned>(i), text.c_str(),
                           i % 2 ? "second" : nullptr, "", "\xC3\xBC") != 0) {
      std::fprintf(stderr, "record %d was not written\n", i);
      return 1;
    }
  }
  return 0;
}
