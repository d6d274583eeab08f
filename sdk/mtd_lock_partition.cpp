/*
 * Locks a whole MTD device through VELTMTDILock with lock set to 1.
 */
#include "velt/mtd.h"

int VELTMTDLockPartition(const char *device) { return VELTMTDILock(device, 1); }
