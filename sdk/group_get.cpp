/*
 * Looks up one group by name. The name is turned into its store key, and then the store is opened,
 * read and closed under a shared passwd and group file lock. Once the lock is released, the stored
 * name must fold-equal the requested name. Each ReadGroup call opens and closes its own handle.
 */
#include <syslog.h>

#include <cstdlib>

#include "group_store_internal.h"
#include "vlib/error.h"
#include "vlib/lock.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

int ReadGroup(const char *key, int keyLength, VELTGROUP **group) {
  VELTGROUPDB *handle = VELTGroupDBOpen();
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  void *text = nullptr;
  int size = 0, result = -1;
  // The key is passed with its NUL. Any failed read is reported as not found.
  if (VELTBDbGet(handle->pGRPName, key, keyLength + 1, &text, &size) != 0) {
    VLIBErrSet(VLIB_ERR_GROUP_NOT_FOUND, kSource, __LINE__);
  } else if (size <= 0 || static_cast<char *>(text)[size - 1] != '\0' ||
             VELTGroupDBUnpack(static_cast<const char *>(text), group) != 0) {
    syslog(LOG_ERR, "%s:%d VELTGroupDBUnpack failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  } else {
    result = 0;
  }
  free(text);
  VELTGroupDBClose(handle);
  return result;
}

}  // namespace

int VELTGroupGet(const char *name, VELTGROUP **group) {
  if (name == nullptr || group == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  char key[VELT_GROUP_KEY_MAX];
  int keyLength = GroupKeyFromName(name, key);
  if (keyLength < 0) {
    syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed, str=%s.", kSource, __LINE__, name);
    return -1;
  }
  if (ErrVLIBFileLock(VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SHARED, kGroupLockSeconds) != 0) {
    VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
    return -1;
  }
  VELTGROUP *read = nullptr;
  int result = ReadGroup(key, keyLength, &read);
  // The read's error code is saved so that it can be set again after the unlock.
  VLIBERRCODE code = VLIBErrGet();
  // A failed unlock fails the call even when the read succeeded.
  if (VLIBFileUnlock(VLIB_LOCK_PW | VLIB_LOCK_GR) != 0) {
    VLIBErrSet(VLIB_ERR_UNLOCK, kSource, __LINE__);
    result = -1;
  } else if (result != 0) {
    VLIBErrSetCode(code);
  }
  // Only the stored name, up to simple case folding, answers: "admın" and
  // "admin" share an upper-cased form but are two names.
  if (result == 0 && VLIBUnicodeUTF8StrFoldEqual(read->szName, name) != 1) {
    VLIBErrSet(VLIB_ERR_GROUP_NOT_FOUND, kSource, __LINE__);
    result = -1;
  }
  if (result != 0) {
    // read is still null when the read failed; freeing null does nothing.
    VELTGroupFree(read);
    return -1;
  }
  *group = read;
  return 0;
}
