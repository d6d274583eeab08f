/*
 * Returns the source name of the last set; null after VLIBErrSetCode.
 */
#include "error_state.h"

const char *VLIBErrGetFile() { return VLIBIErrState().file; }
