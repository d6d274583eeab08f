/*
 * Pushes a disk onto the head of a linked disk list; a null list pointer or disk only sets an
 * error code.
 */
#include "velt/raid.h"
#include "vlib/error.h"

constexpr const char *kSource = "raid_disk_list_push";

void VELTRaidDiskListPush(VELTRAIDDISK **disks, VELTRAIDDISK *disk) {
  if (disks == nullptr || disk == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return;
  }
  disk->next = *disks;
  *disks = disk;
}
