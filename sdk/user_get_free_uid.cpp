/*
 * Picks an unused uid from the uid index of an open user store. The search starts just after the
 * stored current-uid value or, when that record is not found, after the uid of the last key in the
 * index. It then walks the range VELT_USER_UID_FIRST to VELT_USER_UID_LAST, wrapping once, until
 * it reaches a uid with no record.
 */
#include <cstdlib>

#include "bdb_internal.h"
#include "user_store_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// The uid of the last id record in key order, or -1.
int LastUid(VELTBDB *ids) {
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0, uid = -1;
  if (VELTBDbCursorSetType(ids, VELT_BDB_LAST) == 0 &&
      VELTBDbCursorGet(ids, 1, &key, &keySize, &value, &valueSize) == 0)
    uid = atoi(static_cast<char *>(key));
  free(key);
  free(value);
  return uid;
}

// True only when BDbGetIfStored reports 1, meaning a record is stored for the uid; any other
// outcome counts as free.
bool IsTaken(VELTBDB *ids, int uid) {
  char idKey[12];
  void *name = nullptr;
  int size = 0;
  bool taken = BDbGetIfStored(ids, idKey, UserIdKey(uid, idKey), &name, &size) == 1;
  free(name);
  return taken;
}

}  // namespace

int VELTUserGetFreeUid(VELTUSERDB *handle) {
  if (handle == nullptr || handle->pPWDUID == nullptr) return -1;
  int current = 0;
  void *stored = nullptr;
  int size = 0;
  // The current-uid record holds a raw int and is used only when at least that many bytes were
  // read.
  if (VELTBDbGet(handle->pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH, &stored, &size) == 0 &&
      size >= static_cast<int>(sizeof current)) {
    current = *static_cast<int *>(stored);
  } else if (VLIBErrGet() == VLIB_ERR_NOT_FOUND) {
    current = LastUid(handle->pPWDUID);
    if (current < 0) {
      free(stored);
      return -1;
    }
  } else {
    free(stored);
    VLIBErrSet(VLIB_ERR_CURSOR, kSource, __LINE__);
    return -1;
  }
  free(stored);
  int start = current + 1;
  // A start outside the range restarts at VELT_USER_UID_FIRST. For example, current equal to
  // VELT_USER_UID_LAST gives start LAST+1, which is reset.
  if (start < VELT_USER_UID_FIRST + 1 || start > VELT_USER_UID_LAST) start = VELT_USER_UID_FIRST;
  int uid = start;
  // Each uid of the range is probed at most once before the loop comes back to start and reports
  // that no uid is free.
  do {
    if (!IsTaken(handle->pPWDUID, uid)) return uid;
    uid = uid == VELT_USER_UID_LAST ? VELT_USER_UID_FIRST : uid + 1;
  } while (uid != start);
  VLIBErrSet(VLIB_ERR_NO_FREE_UID, kSource, __LINE__);
  return -1;
}
