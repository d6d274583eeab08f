/*
 * Stamps each store listed in kUserStoreFiles with the sync time of its text file through
 * VELTStoreSyncStampSet, stopping with -1 at the first unset store or failed stamp.
 */
#include "user_store_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int UserDbConfSyncTimeSet(VELTUSERDB *handle) {
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  for (const UserStoreFile &file : kUserStoreFiles) {
    // Stores earlier in the list keep the stamp they were given before an unset store is found.
    if (handle->*file.member == nullptr) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
    if (VELTStoreSyncStampSet(handle->*file.member, file.textFile) != 0) return -1;
  }
  return 0;
}
