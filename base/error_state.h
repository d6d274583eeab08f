// Internal to the base library: the error record and the backtrace taker
// shared by the setters and readers of the library error code.
#pragma once

#include "vlib/error.h"

VLIBERRSTATE &VLIBIErrState();
void VLIBIErrBacktraceTake();
