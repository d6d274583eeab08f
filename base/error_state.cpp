#include "error_state.h"

#include <execinfo.h>
#include <cstdlib>

VLIBERRSTATE &VLIBIErrState() {
  static VLIBERRSTATE state{};
  return state;
}

void VLIBIErrBacktraceTake() {
  VLIBERRSTATE &state = VLIBIErrState();
  if (state.symbols != nullptr) {
    std::free(state.symbols);
    state.symbols = nullptr;
  }
  state.frameCount = backtrace(state.frames, VLIB_BACKTRACE_MAX_FRAMES);
  state.symbols = backtrace_symbols(state.frames, state.frameCount);
}
