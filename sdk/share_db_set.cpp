#include "share_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTShareDBSet(VELTSHAREDB *handle, const char *oldName, const VELTSHARE *share) {
  if (handle == nullptr || handle->pShare == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // A process killed before its dump leaves the mark, and the store is
  // built again from the file instead of being used half-changed.
  if (VELTStoreChangeBegin(handle->pShare) != 0) return -1;
  if (ShareRecordPut(handle, oldName, share) == 0) return 0;
  VLIBERRCODE code = VLIBErrGet();
  // Refusals before the first write leave the store as it was.
  if (code != VLIB_ERR_SHARE_EXISTS && code != VLIB_ERR_BAD_PARAMETER && code != VLIB_ERR_BAD_SHARE &&
      code != VLIB_ERR_BAD_PATH) {
    VELTStoreMarkIncomplete(handle->pShare);
    VLIBErrSetCode(code);
  }
  return -1;
}
