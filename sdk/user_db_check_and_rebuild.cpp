/*
 * Checks the user store's files through UserStoreDecide, rebuilds them when the decision is 1, and
 * reopens the handle. It returns 1 after reopening, or returns the decision itself when that is
 * zero or below.
 */
#include <syslog.h>

#include "user_store_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserDBCheckAndRebuild(VELTUSERDB **handle) {
  if (handle == nullptr || *handle == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int decision = UserStoreDecide(*handle, VELT_USER_DB_PREFIX);
  // Zero or a negative decision leaves the handle as it is. A decision above 1 skips the rebuild
  // and only reopens.
  if (decision <= 0) return decision;
  if (decision == 1) {
    // When the prefix cannot be written, the rebuild is refused with a permission error before any
    // file is replaced.
    if (!UserStoreIsWritable(VELT_USER_DB_PREFIX)) {
      VLIBErrSet(VLIB_ERR_PERMISSION, kSource, __LINE__);
      return -1;
    }
    // The rebuild marks the files it replaces, which this handle holds.
    if (UserStoreRebuild(VELT_USER_DB_PREFIX, true) != 0) {
      syslog(LOG_ERR, "%s:%d VELTUserDBRebuild failed, velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
  }
  if (VELTUserDBOpenFile(handle, VELT_USER_DB_PREFIX) < 0) {
    syslog(LOG_ERR, "%s:%d VELTUserDBOpenFile() Error, VLIBError=(0x%04X)", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  return 1;
}
