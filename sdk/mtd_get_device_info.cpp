/*
 * Fills a caller's buffer with the MEMGETINFO record of an MTD device opened read-only; 0 on
 * success, -1 after a log otherwise.
 */
#include <fcntl.h>
#include <syslog.h>

#include <cerrno>
#include <cstring>

#include "flash/flash_io.h"
#include "velt/mtd.h"

int VELTMTDGetDeviceInfo(const char *device, void *buffer, int bufferLength) {
  if (device == nullptr || buffer == nullptr || bufferLength < static_cast<int>(sizeof(mtd_info_user))) {
    syslog(LOG_ERR, "%s(%d): parameter error", __func__, __LINE__);
    return -1;
  }
  // The whole buffer is zeroed first, so any bytes past the record read as zero.
  std::memset(buffer, 0, static_cast<size_t>(bufferLength));
  int fd = FlashOpen(device, O_RDONLY);
  if (fd < 0) {
    syslog(LOG_ERR, "%s(%d): fail to open mtd device, errno = %d", __func__, __LINE__, errno);
    return -1;
  }
  int result = 0;
  if (FlashIoctl(fd, MEMGETINFO, buffer) != 0) {
    syslog(LOG_ERR, "%s(%d): fail to get mtd size, errno = %d", __func__, __LINE__, errno);
    result = -1;
  }
  FlashClose(fd);
  return result;
}
