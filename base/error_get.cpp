/*
 * Returns the code recorded by the last error set.
 */
#include "error_state.h"

VLIBERRCODE VLIBErrGet() { return VLIBIErrState().code; }
