/*
 * Lists user names into an existing string list by kind. Domain users found in shares come from
 * VELTUserPushDUserUsed; local and domain users come from walking the name store while a shared
 * password-file lock is held. Returns the total count or -1. The lock is released on every path
 * after it is taken, and the walk's error code survives the unlock.
 */
#include <syslog.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "user_store_internal.h"
#include "vlib/error.h"
#include "vlib/lock.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Appends the names of the store's users of the mask's kinds; their count.
int WalkNames(VELTUSERDB *handle, VLIBSZLIST **list, int typeMask) {
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0, count = 0;
  bool guest = VELTGuestSupportGet() == 1;
  VELTBDbCursorSetType(handle->pPWDName, VELT_BDB_FIRST);
  while (VELTBDbCursorGet(handle->pPWDName, 1, &key, &keySize, &value, &valueSize) == 0) {
    VELTBDbCursorSetType(handle->pPWDName, VELT_BDB_NEXT);
    // A backslash in the key marks a domain user.
    int kind =
        memchr(key, '\\', static_cast<size_t>(keySize)) != nullptr ? VELT_USER_ENUM_DOMAIN : VELT_USER_ENUM_LOCAL;
    if ((kind & typeMask) == 0) continue;
    std::string record(static_cast<const char *>(value), strnlen(static_cast<const char *>(value), valueSize));
    size_t first = record.find(':');
    // The uid is the third field; "bob:x:1001:..." gives 1001.
    size_t second = first == std::string::npos ? first : record.find(':', first + 1);
    if (second == std::string::npos) continue;
    int uid = atoi(record.c_str() + second + 1);
    // Local uids below VELT_USER_UID_FIRST are skipped, and so is the guest uid unless guest
    // support is on; uid -1 is never filtered.
    if (kind == VELT_USER_ENUM_LOCAL && uid != -1 &&
        (static_cast<unsigned>(uid) < VELT_USER_UID_FIRST || (!guest && uid == VELT_USER_UID_GUEST)))
      continue;
    // A failed push stops the walk and returns -1 with the push's error code.
    if (VLIBSzListPush(list, record.substr(0, first).c_str()) < 0) {
      count = -1;
      break;
    }
    ++count;
  }
  // The loop ends on any cursor failure; anything other than end-of-records becomes an enumeration
  // error.
  if (count >= 0 && VLIBErrGet() != VLIB_ERR_END_OF_RECORDS) {
    VLIBErrSet(VLIB_ERR_ENUMERATION, kSource, __LINE__);
    count = -1;
  }
  free(key);
  free(value);
  return count;
}

}  // namespace

int VELTUserEnum(VLIBSZLIST **list, int typeMask) {
  constexpr int kKinds = VELT_USER_ENUM_LOCAL | VELT_USER_ENUM_DOMAIN | VELT_USER_ENUM_DOMAIN_IN_SHARES;
  // The list must already exist, and the mask must name at least one kind.
  if (list == nullptr || *list == nullptr || (typeMask & kKinds) == 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int count = 0;
  if (typeMask & VELT_USER_ENUM_DOMAIN_IN_SHARES) {
    count = VELTUserPushDUserUsed(list);
    if (count < 0) return -1;
  }
  // When only users in shares are asked for, the store is never opened or locked.
  if ((typeMask & (VELT_USER_ENUM_LOCAL | VELT_USER_ENUM_DOMAIN)) == 0) return count;
  if (ErrVLIBFileLock(VLIB_LOCK_PW | VLIB_LOCK_SHARED, kUserLockSeconds) != 0) {
    VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
    return -1;
  }
  VELTUSERDB *handle = VELTUserDBOpen();
  int walked = -1;
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
  } else {
    walked = WalkNames(handle, list, typeMask);
  }
  VELTUserDBClose(handle);
  // The code is saved before the unlock so a successful unlock cannot hide the walk's error.
  VLIBERRCODE code = VLIBErrGet();
  if (VLIBFileUnlock(VLIB_LOCK_PW) != 0) {
    VLIBErrSet(VLIB_ERR_UNLOCK, kSource, __LINE__);
    return -1;
  }
  if (walked < 0) {
    VLIBErrSetCode(code);
    return -1;
  }
  return count + walked;
}
