#include "error_state.h"

#include <cstdlib>

void VLIBErrBacktraceFree() {
  VLIBERRSTATE &state = VLIBIErrState();
  std::free(state.symbols);
  state.symbols = nullptr;
}
