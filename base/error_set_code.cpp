/*
 * Sets a code with no source or line, still taking a backtrace.
 */
#include "error_state.h"

void VLIBErrSetCode(VLIBERRCODE code) { VLIBErrSet(code, nullptr, 0); }
