/*
 * Unlocks a whole MTD device through VELTMTDILock with lock set to 0.
 */
#include "velt/mtd.h"

int VELTMTDUnlockPartition(const char *device) { return VELTMTDILock(device, 0); }
