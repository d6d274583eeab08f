/*
 * Asks ShareStoreDecide what to do with an open share store and passes a zero or negative answer
 * straight back. For a decision of 1, it rebuilds the store file, which requires this process to
 * be able to write it. Any positive decision then reopens the handle and returns 1.
 */
#include <syslog.h>

#include "share_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTShareDBCheckAndRebuild(VELTSHAREDB **handle) {
  if (handle == nullptr || *handle == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int decision = ShareStoreDecide(*handle, VELT_SHARE_DB_PATH);
  if (decision <= 0) return decision;
  if (decision == 1) {
    if (!ShareStoreIsWritable(VELT_SHARE_DB_PATH)) {
      VLIBErrSet(VLIB_ERR_PERMISSION, kSource, __LINE__);
      return -1;
    }
    // The rebuild marks the file it replaces, which this handle holds.
    if (ShareStoreRebuild(VELT_SHARE_DB_PATH, true) != 0) {
      syslog(LOG_ERR, "%s:%d share store rebuild failed, velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
  }
  if (VELTShareDBOpenFile(handle, VELT_SHARE_DB_PATH) < 0) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  return 1;
}
