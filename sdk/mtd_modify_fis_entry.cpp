/*
 * Sends a caller's FIS entry record to the driver with the vendor set-FIS-entry ioctl on the
 * device opened read-write. A null argument, failed open or failed ioctl gives -1, and the
 * descriptor is closed after the ioctl.
 */
#include <syslog.h>

#include <cerrno>

#include "flash/flash_io.h"
#include "mtd_device.h"
#include "velt/mtd.h"

int VELTMTDModifyFISEntry(const char *fisDevice, const MTDFISEntryInfo *info) {
  if (fisDevice == nullptr || info == nullptr) {
    syslog(LOG_ERR, "%s(%d): parameter error", __func__, __LINE__);
    return -1;
  }
  int fd = MTDOpenReadWrite(__func__, fisDevice);
  if (fd < 0) return -1;
  MTDFISEntryInfo request = *info;  // the driver reads a writable record
  int result = 0;
  if (FlashIoctl(fd, MTD_VENDOR_SET_FIS_ENTRY, &request) != 0) {
    syslog(LOG_ERR, "%s: Failed to set the mtd info of %s by ioctl, errno = %d\n", __func__, fisDevice, errno);
    result = -1;
  }
  FlashClose(fd);
  return result;
}
