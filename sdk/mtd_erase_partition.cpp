/*
 * Erases a whole MTD device from offset 0 over its reported size.
 */
#include "mtd_device.h"
#include "velt/mtd.h"

int VELTMTDErasePartition(const char *device) {
  return MTDRequestWholeDevice(__func__, device, MEMERASE, "Could not erase MTD device: %s, errno = %d\n");
}
