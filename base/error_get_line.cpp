/*
 * Returns the line recorded by the last set; 0 after VLIBErrSetCode.
 */
#include "error_state.h"

int VLIBErrGetLine() { return VLIBIErrState().line; }
