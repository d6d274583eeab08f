/*
 * Reads md array info through MdIoctl. ENODEV becomes VLIB_ERR_NO_DEVICE so callers can treat a
 * non-array quietly; any other failure is logged and set as a conversion error.
 */
#include <syslog.h>

#include <cerrno>

#include "md/md_io.h"
#include "velt/raid.h"
#include "vlib/error.h"

constexpr const char *kSource = "raid_ioctl_info";

int RaidIoctlInfo(int fd, MdArrayInfo *info) {
  if (info == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (MdIoctl(fd, MD_GET_ARRAY_INFO, info) == 0) return 0;
  if (errno == ENODEV) {
    VLIBErrSet(VLIB_ERR_NO_DEVICE, kSource, __LINE__);
    return -1;
  }
  syslog(LOG_DEBUG, "%s:%d Failed to ioctl for raid status, errno=%m", kSource, __LINE__);
  VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
  return -1;
}
