/*
 * Reads the array's size in bytes through the 64-bit block-size ioctl. *size is zeroed first;
 * ENODEV becomes VLIB_ERR_NO_DEVICE, and any other failure is logged and set as a conversion
 * error.
 */
#include <syslog.h>

#include <cerrno>

#include "md/md_io.h"
#include "velt/raid.h"
#include "vlib/error.h"

constexpr const char *kSource = "raid_ioctl_size";

int RaidIoctlSize(int fd, uint64_t *size) {
  if (size == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  *size = 0;
  if (MdIoctl(fd, MD_BLKGETSIZE64, size) == 0) return 0;
  if (errno == ENODEV) {
    VLIBErrSet(VLIB_ERR_NO_DEVICE, kSource, __LINE__);
    return -1;
  }
  syslog(LOG_DEBUG, "%s:%d Failed to ioctl for raid status, errno=%m", kSource, __LINE__);
  VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
  return -1;
}
