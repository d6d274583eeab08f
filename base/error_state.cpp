/*
 * Holds the single error record and its backtrace: each set captures return addresses, and their
 * text lines are made on the first request after it, then kept until the next set or a release.
 */
#include "error_state.h"

#include <execinfo.h>
#include <cstdlib>

namespace {

// Whether the frames of the last set still wait for their text lines.
bool gSymbolsPending = false;

}  // namespace

VLIBERRSTATE &VLIBIErrState() {
  static VLIBERRSTATE state{};
  return state;
}

void VLIBIErrBacktraceRelease() {
  VLIBERRSTATE &state = VLIBIErrState();
  std::free(state.symbols);
  state.symbols = nullptr;
  gSymbolsPending = false;
}

void VLIBIErrBacktraceTake() {
  VLIBIErrBacktraceRelease();
  VLIBERRSTATE &state = VLIBIErrState();
  state.frameCount = backtrace(state.frames, VLIB_BACKTRACE_MAX_FRAMES);
  gSymbolsPending = true;
}

char **VLIBIErrBacktraceSymbols() {
  VLIBERRSTATE &state = VLIBIErrState();
  if (gSymbolsPending) {
    // Made once per set: a failed call leaves symbols null, and it is not tried again.
    state.symbols = backtrace_symbols(state.frames, state.frameCount);
    gSymbolsPending = false;
  }
  return state.symbols;
}
