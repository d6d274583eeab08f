/*
 * Asks the md driver for its resync state and condenses it into three ints: a resync code, a done
 * count and a total count.
 */
#include <syslog.h>

#include <cerrno>

#include "md/md_io.h"
#include "velt/raid.h"
#include "vlib/error.h"

constexpr const char *kSource = "raid_rebuild_status_get";

// status must hold at least three ints; all three are written on success.
int RaidRebuildStatusGet(int fd, int status[3]) {
  if (fd < 0 || status == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  MdResyncState state{};
  if (MdIoctl(fd, MD_VENDOR_RESYNC_STATE, &state) != 0) {
    if (errno == ENODEV) {
      VLIBErrSet(VLIB_ERR_NO_DEVICE, kSource, __LINE__);
      return -1;
    }
    syslog(LOG_DEBUG, "%s:%d Failed to ioctl for sync status, errno=%m", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
    return -1;
  }
  // Not running gives NONE, and running with nothing done gives RUNNING, both with zero counts.
  // Once done is nonzero, PROGRESS carries both counts, e.g. 500 of 2000.
  if (state.running == 0) {
    status[0] = VELT_RAID_RESYNC_NONE, status[1] = 0, status[2] = 0;
  } else if (state.done == 0) {
    status[0] = VELT_RAID_RESYNC_RUNNING, status[1] = 0, status[2] = 0;
  } else {
    status[0] = VELT_RAID_RESYNC_PROGRESS, status[1] = state.done, status[2] = state.total;
  }
  return 0;
}
