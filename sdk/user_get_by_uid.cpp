/*
 * Looks a user up by uid under a shared lock on the password store. The uid index maps the uid key
 * to the user's name, and that name keys the full record read by VELTUserDBGet. Returns 0 with
 * *user filled, or -1 with an error code set.
 */
#include <cstdlib>

#include "user_store_internal.h"
#include "vlib/error.h"
#include "vlib/lock.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserGetByUid(int uid, VELTUSER **user) {
  if (user == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (ErrVLIBFileLock(VLIB_LOCK_PW | VLIB_LOCK_SHARED, kUserLockSeconds) != 0) {
    VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
    return -1;
  }
  int result = -1;
  VELTUSERDB *handle = VELTUserDBOpen();
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
  } else {
    char idKey[12];
    void *name = nullptr;
    int size = 0;
    if (VELTBDbGet(handle->pPWDUID, idKey, UserIdKey(uid, idKey), &name, &size) != 0) {
      VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, kSource, __LINE__);
    } else if (size > 0 && static_cast<char *>(name)[size - 1] == '\0') {
      result = VELTUserDBGet(handle, static_cast<char *>(name), user);
    } else {
      VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
    }
    free(name);
  }
  VELTUserDBClose(handle);
  // The lookup's error is saved before unlocking and put back afterwards, so on failure the caller
  // sees the lookup's code.
  VLIBERRCODE code = VLIBErrGet();
  if (VLIBFileUnlock(VLIB_LOCK_PW) != 0) {
    VLIBErrSet(VLIB_ERR_UNLOCK, kSource, __LINE__);
    return -1;
  }
  if (result != 0) VLIBErrSetCode(code);
  return result;
}
