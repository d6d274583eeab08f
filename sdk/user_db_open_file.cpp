/*
 * Opens the store files under an absolute prefix into *handle, rebuilding them first when they are
 * missing or unusable. Returns 1 if a rebuild ran, 0 if the existing store was opened, and -1 on
 * failure. On success the handle already in *handle is closed and replaced; on failure *handle is
 * left untouched.
 */
#include <syslog.h>

#include "user_store_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserDBOpenFile(VELTUSERDB **handle, const char *prefix) {
  if (handle == nullptr || prefix == nullptr || prefix[0] != '/') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VELTUSERDB *opened = nullptr;
  int built = 0;
  if (UserStoreOpenExisting(prefix, &opened) != 0 || !UserStoreIsUsable(opened)) {
    // A missing, unfinished or unsafe file: all five are built afresh, by a
    // process that may write them.
    VELTUserDBClose(opened);
    opened = nullptr;
    // Without write access the store is refused rather than rebuilt.
    if (!UserStoreIsWritable(prefix)) {
      syslog(LOG_ERR, "%s:%d store [%s] is incomplete and this process may not rebuild it", kSource, __LINE__, prefix);
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      return -1;
    }
    if (UserStoreRebuild(prefix, true) != 0) return -1;
    built = 1;
    if (UserStoreOpenExisting(prefix, &opened) != 0) return -1;
    // Even a freshly rebuilt store must pass the usability check, or the open fails.
    if (!UserStoreIsUsable(opened)) {
      VELTUserDBClose(opened);
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      return -1;
    }
  }
  VELTUserDBClose(*handle);
  *handle = opened;
  return built;
}
