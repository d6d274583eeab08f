#include "error_state.h"

#include <cstdio>

void VLIBErrBacktracePrint() {
  const VLIBERRSTATE &state = VLIBIErrState();
  if (state.symbols == nullptr) return;
  for (int i = 0; i < state.frameCount; ++i) std::puts(state.symbols[i]);
}
