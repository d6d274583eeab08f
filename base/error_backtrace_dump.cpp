#include "error_state.h"

#include <syslog.h>
#include <cstdio>

void VLIBErrBacktraceDump() {
  const VLIBERRSTATE &state = VLIBIErrState();
  if (state.symbols == nullptr) return;
  if (std::FILE *console = std::fopen("/dev/console", "we")) {
    for (int i = 0; i < state.frameCount; ++i) std::fprintf(console, "%s\n", state.symbols[i]);
    std::fclose(console);
  }
  for (int i = 0; i < state.frameCount; ++i) syslog(LOG_ERR, "%s\n", state.symbols[i]);
}
