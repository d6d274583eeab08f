#include "velt/share.h"

// Filter callback for enumeration that passes the share and mask to ShareDBEnumTypeMatched.
int ShareEnumTypeMatchCallback(const VELTSHARE *share, int kindMask) { return ShareDBEnumTypeMatched(share, kindMask); }
