/*
 * Asks the driver, through the vendor set-partition ioctl, to give the device the start and size
 * passed in. Both values go to the driver unchecked, and any failure is logged and gives -1.
 */
#include <syslog.h>

#include <cerrno>

#include "flash/flash_io.h"
#include "mtd_device.h"
#include "velt/mtd.h"

int VELTMTDModifyPartitionSize(const char *device, uint32_t start, uint32_t size) {
  if (device == nullptr) {
    syslog(LOG_ERR, "%s(%d): parameter error", __func__, __LINE__);
    return -1;
  }
  int fd = MTDOpenReadWrite(__func__, device);
  if (fd < 0) return -1;
  MTDPartitionWindow window{start, size};
  int result = 0;
  if (FlashIoctl(fd, MTD_VENDOR_SET_PARTITION, &window) != 0) {
    syslog(LOG_ERR, "Failed to set the mtd info of %s by ioctl, errno = %d\n", device, errno);
    result = -1;
  }
  FlashClose(fd);
  return result;
}
