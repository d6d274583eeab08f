/*
 * Records code, source and line, then takes a new backtrace, dropping the previous one's text.
 */
#include "error_state.h"

void VLIBErrSet(VLIBERRCODE code, const char *file, int line) {
  VLIBERRSTATE &state = VLIBIErrState();
  state.file = file;
  state.line = line;
  state.code = code;
  VLIBIErrBacktraceTake();
}
