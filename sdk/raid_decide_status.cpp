/*
 * Classifies an md array from its member list. It is crashed when any member is in error or none
 * is listed, and normal when at least raid_disks members are in sync. It is degraded when the
 * shortfall is within what the level tolerates, and crashed beyond that.
 */
#include "velt/raid.h"
#include "vlib/error.h"

constexpr const char *kSource = "raid_decide_status";

namespace {

// How many members the level can lose and still serve.
int ToleratedMissing(const MdArrayInfo &info) {
  // For example, a 4-disk RAID 5 with 3 members in sync misses 1 and is degraded, while with 2 in
  // sync it misses 2 and is crashed. RAID 1 tolerates losing all but one member; other levels
  // tolerate no loss.
  switch (info.level) {
    case 1:
      return info.raid_disks - 1;
    case 5:
      return 1;
    case 6:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

int VELTRaidDecideStatus(const MdArrayInfo *info, const VELTRAIDDISK *disks, int *status) {
  if (info == nullptr || status == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int members = 0, inSync = 0, inError = 0;
  // Follows next to the end of the chain; a null disks list gives members 0 and so crashed.
  for (const VELTRAIDDISK *disk = disks; disk != nullptr; disk = disk->next) {
    ++members;
    if (disk->state == VELT_RAID_DISK_IN_SYNC) ++inSync;
    if (disk->state == VELT_RAID_DISK_ERROR) ++inError;
  }
  int missing = info->raid_disks - inSync;
  if (inError > 0 || members == 0)
    *status = VELT_RAID_CRASHED;
  else if (missing <= 0)
    *status = VELT_RAID_NORMAL;
  else if (missing <= ToleratedMissing(*info))
    *status = VELT_RAID_DEGRADED;
  else
    *status = VELT_RAID_CRASHED;
  return 0;
}
