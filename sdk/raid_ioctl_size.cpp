#include <syslog.h>

#include <cerrno>

#include "md/md_io.h"
#include "velt/raid.h"
#include "vlib/error.h"

int RaidIoctlSize(int fd, uint64_t *size) {
  if (size == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "raid_ioctl_size", __LINE__);
    return -1;
  }
  *size = 0;
  if (MdIoctl(fd, MD_BLKGETSIZE64, size) == 0) return 0;
  if (errno == ENODEV) {
    VLIBErrSet(VLIB_ERR_NO_DEVICE, "raid_ioctl_size", __LINE__);
    return -1;
  }
  syslog(LOG_DEBUG, "%s:%d Failed to ioctl for raid status, errno=%m", "raid_ioctl_size", __LINE__);
  VLIBErrSet(VLIB_ERR_CONVERSION, "raid_ioctl_size", __LINE__);
  return -1;
}
