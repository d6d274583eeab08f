#include "velt/raid.h"
#include "vlib/error.h"

void VELTRaidDiskListPush(VELTRAIDDISK **disks, VELTRAIDDISK *disk) {
  if (disks == nullptr || disk == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, "raid_disk_list_push", __LINE__);
    return;
  }
  disk->next = *disks;
  *disks = disk;
}
