/*
 * Prints the last error's backtrace lines to standard output, one per line.
 */
#include "error_state.h"

#include <cstdio>

void VLIBErrBacktracePrint() {
  char **symbols = VLIBIErrBacktraceSymbols();
  if (symbols == nullptr) return;
  for (int i = 0; i < VLIBIErrState().frameCount; ++i) std::puts(symbols[i]);
}
