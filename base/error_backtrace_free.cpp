/*
 * Frees the last error's backtrace text lines and drops their pending text.
 */
#include "error_state.h"

void VLIBErrBacktraceFree() { VLIBIErrBacktraceRelease(); }
