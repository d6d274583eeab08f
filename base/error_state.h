// Internal to the base library: the error record and the backtrace steps
// shared by the setters and readers of the library error code.
#pragma once

#include "vlib/error.h"

VLIBERRSTATE &VLIBIErrState();
// Records the return addresses of the set in progress. Their text is made
// only when the backtrace is printed or dumped: most codes are read and
// dropped by their caller, and symbolising costs far more than the set.
void VLIBIErrBacktraceTake();
// The text lines of the last set's frames, made at the first call after the
// set; NULL after VLIBIErrBacktraceRelease or when they cannot be made.
char **VLIBIErrBacktraceSymbols();
// Frees the text lines, if made, and forgets the frames' pending text.
void VLIBIErrBacktraceRelease();
