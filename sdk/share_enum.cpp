/*
 * Lists the shares whose type matches kindMask (1 to 7) into the caller's list. The shared SMB
 * file lock is held across the open, the enumeration and the close.
 */
#include "share_internal.h"
#include "vlib/error.h"
#include "vlib/lock.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTShareEnum(VLIBSZLIST **list, int kindMask) {
  if (list == nullptr || *list == nullptr || kindMask < 1 || kindMask > 7) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (ErrVLIBFileLock(VLIB_LOCK_SMB | VLIB_LOCK_SHARED, kShareLockSeconds) != 0) {
    VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
    return -1;
  }
  int count = -1;
  VELTSHAREDB *handle = VELTShareDBOpen();
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
  } else {
    const VELTSHAREENUMFILTER filter{nullptr, ShareEnumTypeMatchCallback, nullptr};
    count = ShareDBEnumInternal(handle, list, &filter, nullptr, kindMask);
    VELTShareDBClose(handle);
  }
  // The error is saved before the unlock, which may set its own. An unlock failure takes
  // precedence, otherwise the saved code is restored.
  VLIBERRCODE code = VLIBErrGet();
  if (VLIBFileUnlock(VLIB_LOCK_SMB) != 0)
    VLIBErrSet(VLIB_ERR_UNLOCK, kSource, __LINE__);
  else if (count < 0)
    VLIBErrSetCode(code);
  return count;
}
