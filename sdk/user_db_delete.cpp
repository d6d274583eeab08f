/*
 * Deletes one local user by key from all five stores inside a store change. It reads and unpacks
 * the name record to learn the uid, refuses protected low uids, then removes that name's uid
 * pairing and the key's record in each name-keyed store. Any failure once the change has begun
 * marks the handle incomplete, so a later dump refuses the store, while the caller still sees the
 * first error code.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "user_store_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserDBDelete(VELTUSERDB *handle, const char *key) {
  if (handle == nullptr || key == nullptr || key[0] == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // A backslash marks a domain user; it is refused without setting an error code.
  if (strchr(key, '\\') != nullptr) return -1;  // domain users are not the store's to delete
  // Key lengths count the terminating NUL, as every store call here expects.
  int keyLength = static_cast<int>(strlen(key)) + 1;
  void *line = nullptr;
  int size = 0;
  VELTUSERPASSWD *passwd = nullptr;
  int passwdSize = 0;
  int read = VELTBDbGet(handle->pPWDName, key, keyLength, &line, &size);
  if (read == 0) read = VELTUserDBUnpack(static_cast<const char *>(line), &passwd, &passwdSize);
  free(line);
  if (read != 0) {
    free(passwd);
    VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, kSource, __LINE__);
    return -1;
  }
  auto uid = static_cast<unsigned>(passwd->uid);
  free(passwd);
  // With guest support on, uids up to and including the guest uid are protected; otherwise uids up
  // to VELT_USER_UID_FIRST are.
  unsigned lastProtected = VELTGuestSupportGet() == 1 ? VELT_USER_UID_GUEST : VELT_USER_UID_FIRST;
  if (uid <= lastProtected) {
    VLIBErrSet(VLIB_ERR_USER_UNDELETABLE, kSource, __LINE__);
    return -1;
  }
  if (VELTStoreChangeBegin(handle->pPWDName) != 0) return -1;
  // Only this name's uid record: other names may share the uid.
  char idKey[12];
  int idLength = UserIdKey(static_cast<int>(uid), idKey);
  // A missing uid pairing is accepted as already gone; the && chain stops at the first store that
  // fails, and earlier deletions stay done.
  bool deleted = (VELTBDbDeleteDuplicate(handle->pPWDUID, idKey, idLength, key, keyLength) == 0 ||
                  VLIBErrGet() == VLIB_ERR_NOT_FOUND) &&
                 UserStoreDeleteKey(handle->pPWDName, key, keyLength) == 0 &&
                 UserStoreDeleteKey(handle->pPWDSMB, key, keyLength) == 0 &&
                 UserStoreDeleteKey(handle->pPWDVeltser, key, keyLength) == 0 &&
                 UserStoreDeleteKey(handle->pPWDShadow, key, keyLength) == 0;
  if (!deleted) {
    // The code is saved around UserStoreMarkIncomplete so that any error it sets does not hide the
    // deletion's failure.
    VLIBERRCODE code = VLIBErrGet();
    UserStoreMarkIncomplete(handle);
    VLIBErrSetCode(code);
    return -1;
  }
  return 0;
}
