/*
 * Writes the text lines of the last error's backtrace to the console, when it opens, and then to
 * syslog; does nothing when the lines cannot be made.
 */
#include "error_state.h"

#include <syslog.h>
#include <cstdio>

void VLIBErrBacktraceDump() {
  char **symbols = VLIBIErrBacktraceSymbols();
  if (symbols == nullptr) return;
  int frameCount = VLIBIErrState().frameCount;
  if (std::FILE *console = std::fopen("/dev/console", "we")) {
    for (int i = 0; i < frameCount; ++i) std::fprintf(console, "%s\n", symbols[i]);
    std::fclose(console);
  }
  for (int i = 0; i < frameCount; ++i) syslog(LOG_ERR, "%s\n", symbols[i]);
}
