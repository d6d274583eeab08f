/*
 * Stamps each store file of a group handle with its text file's sync time; the first null file or
 * failed stamp returns -1 and leaves the earlier stamps in place.
 */
#include "group_store_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

int GroupDbConfSyncTimeSet(VELTGROUPDB *handle) {
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  for (const GroupStoreFile &file : kGroupStoreFiles) {
    if (handle->*file.member == nullptr) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
      return -1;
    }
    if (VELTStoreSyncStampSet(handle->*file.member, file.textFile) != 0) return -1;
  }
  return 0;
}
