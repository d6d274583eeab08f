/*
 * Locks or unlocks a whole MTD device: lock 1 locks, any other value unlocks.
 */
#include "mtd_device.h"
#include "velt/mtd.h"

int VELTMTDILock(const char *device, int lock) {
  return MTDRequestWholeDevice(__func__, device, lock == 1 ? MEMLOCK : MEMUNLOCK,
                               "Could not lock/unlock MTD device: %s, errno = %d\n");
}
