/*
 * Opens an MTD device read-write through the flash layer and issues one whole-device request,
 * logging each failure under the caller's name.
 */
#include "mtd_device.h"

#include <fcntl.h>
#include <syslog.h>

#include <cerrno>

#include "flash/flash_io.h"

int MTDOpenReadWrite(const char *caller, const char *device) {
  int fd = FlashOpen(device, O_RDWR);
  if (fd < 0) syslog(LOG_ERR, "%s(%d): fail to open mtd device %s, errno = %d", caller, __LINE__, device, errno);
  return fd;
}

int MTDRequestWholeDevice(const char *caller, const char *device, uint32_t request, const char *failureFormat) {
  if (device == nullptr) {
    syslog(LOG_ERR, "%s(%d): parameter error", caller, __LINE__);
    return -1;
  }
  int fd = MTDOpenReadWrite(caller, device);
  if (fd < 0) return -1;
  int result = -1;
  mtd_info_user info{};
  if (FlashIoctl(fd, MEMGETINFO, &info) != 0) {
    syslog(LOG_ERR, "%s(%d): Could not get MTD device info for %s, errno = %d", caller, __LINE__, device, errno);
  } else {
    // The range starts at 0 and spans info.size, the whole device as MEMGETINFO reports it.
    erase_info_user range{0, info.size};
    if (FlashIoctl(fd, request, &range) != 0)
      syslog(LOG_ERR, failureFormat, device, errno);
    else
      result = 0;
  }
  // Closed on every path once the open succeeded; result stays -1 unless the request returned 0.
  FlashClose(fd);
  return result;
}
