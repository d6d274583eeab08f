/*
 * Writes one group into an open group store's three tables, all under the key GroupKeyFromName
 * derives from the name. The packed line goes into pGRPName, a description line (if any) into
 * pGRPDesc, and a gid-to-key record into pGRPGID. With an oldKey, the old group's description is
 * carried over under the new name, and the old records are deleted before the new ones are put.
 * Names are checked and the line is packed before VELTStoreChangeBegin. A failed put after that
 * point leaves the store marked incomplete through GroupStoreMarkIncomplete.
 */
#include <syslog.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "account_rename_record.h"
#include "bdb_internal.h"
#include "group_store_internal.h"
#include "user_store_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// The old group's description line, "" when it has none.
int ReadDescription(VELTGROUPDB *handle, const char *oldKey, int oldKeyLength, std::string *line) {
  void *value = nullptr;
  int size = 0;
  // Key lengths count the terminating NUL. A result of 1 means a value is stored; a missing
  // description leaves line empty and is not an error.
  int read = BDbGetIfStored(handle->pGRPDesc, oldKey, oldKeyLength + 1, &value, &size);
  // strnlen bounds the copy by size, so a value without a NUL is cut at its stored length.
  if (read == 1) line->assign(static_cast<const char *>(value), strnlen(static_cast<const char *>(value), size));
  free(value);
  return read < 0 ? -1 : 0;
}

// A name VELTGroupNameIsValid refuses but the store holds (a run of blanks)
// stays only with the group an older build gave it: written back under its
// old key as stored, never given anew nor by a rename.
bool NameMayBeWritten(VELTGROUPDB *handle, const char *oldKey, int oldKeyLength, const char *name) {
  char stored[VELT_GROUP_KEY_MAX];
  // A name passes when it is valid, or when it is, byte for byte, the name already stored under
  // oldKey.
  if (VELTGroupNameIsValid(name) == 1 ||
      (oldKey != nullptr && VELTGroupDBCheckExists(handle, oldKey, oldKeyLength, stored, sizeof stored) == 1 &&
       strcmp(stored, name) == 0))
    return true;
  syslog(LOG_NOTICE, "%s:%d group name [%s] is BAD.", kSource, __LINE__, AccountRenameLogText(name).c_str());
  VLIBErrSet(VLIB_ERR_BAD_GROUP_NAME, kSource, __LINE__);
  return false;
}

int Put(VELTBDB *store, const char *key, int keyLength, const std::string &value) {
  // Both the key and the value are stored with their terminating NUL.
  return VELTBDbSet(store, key, keyLength + 1, value.c_str(), static_cast<int>(value.size()) + 1);
}

}  // namespace

int GroupDBSetWith(VELTGROUPDB *handle, const char *oldKey, int oldKeyLength, VELTGROUP *group,
                   UserValidListChecker &memberCheck) {
  if (handle == nullptr || group == nullptr || (oldKey != nullptr && oldKeyLength <= 0)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // This is the looser check. The stricter VELTGroupNameIsValid rule is applied by
  // NameMayBeWritten, which spares only the group's own stored name.
  if (GroupNameIsStorable(group->szName) != 1) {
    VLIBErrSet(VLIB_ERR_BAD_GROUP_NAME, kSource, __LINE__);
    return -1;
  }
  if (strchr(group->szName, '\\') != nullptr) {
    syslog(LOG_ERR, "%s:%d Cannot set not-local group. group name=[%s]", kSource, __LINE__, group->szName);
    VLIBErrSet(VLIB_ERR_BAD_GROUP_NAME, kSource, __LINE__);
    return -1;
  }
  if (!NameMayBeWritten(handle, oldKey, oldKeyLength, group->szName)) return -1;
  char key[VELT_GROUP_KEY_MAX];
  // A negative length means the key could not be formed, as the log text says for the
  // upper-casing.
  int keyLength = GroupKeyFromName(group->szName, key);
  if (keyLength < 0) {
    syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed, str=%s.", kSource, __LINE__, group->szName);
    return -1;
  }
  // Everything is read and packed before the first change.
  std::string description;
  if (oldKey != nullptr && ReadDescription(handle, oldKey, oldKeyLength, &description) != 0) return -1;
  if (!description.empty()) {
    size_t colon = description.find(':');
    if (colon == std::string::npos) {
      VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
      return -1;
    }
    // The part before the first colon is swapped for the new name. For example, "OLD:Sales" for
    // group "staff" becomes "staff:Sales".
    description = group->szName + description.substr(colon);
  }
  struct group view {};
  if (VELTGroupToUnixGroup(group, &view) != 0) {
    syslog(LOG_ERR, "%s:%d VELTGroupToUnixGroup failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  char *text = nullptr;
  int textSize = 0;
  if (GroupDBPackFromUnixWith(&view, &text, &textSize, memberCheck) < 0) {
    syslog(LOG_ERR, "%s:%d VELTGroupDBPackFromUnix failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    free(text);
    return -1;
  }
  std::string packed = text;
  free(text);

  if (VELTStoreChangeBegin(handle->pGRPName) != 0) return -1;
  bool keepIdRecord = false;
  // The old records go first, so a rename does not leave the group under both keys.
  if (oldKey != nullptr && VELTGroupDBDelete(handle, oldKey, oldKeyLength) != 0) {
    // A system group is rewritten in place under its own name; "users"
    // stands for every user and is never rewritten.
    if (VLIBErrGet() != VLIB_ERR_GROUP_UNDELETABLE || strcmp(oldKey, key) != 0 || strcasecmp(oldKey, "users") == 0)
      return -1;
    // An undeletable group keeps its existing gid record, and only its name and description lines
    // are rewritten.
    keepIdRecord = true;
  }
  char idKey[12];
  // The description, the packed line and the gid record are put in this order, and each is put
  // only if the one before it succeeded.
  bool written = (description.empty() || Put(handle->pGRPDesc, key, keyLength, description) == 0);
  if (written && Put(handle->pGRPName, key, keyLength, packed) != 0) {
    syslog(LOG_ERR, "%s:%d VELTBDbSet pGRPName failed, str=%s. velterr=0x%04X", kSource, __LINE__, key, VLIBErrGet());
    written = false;
  }
  if (written && !keepIdRecord &&
      VELTBDbSet(handle->pGRPGID, idKey, UserIdKey(group->gid, idKey), key, keyLength + 1) != 0) {
    syslog(LOG_ERR, "%s:%d VELTBDbSet pGRPGID failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    written = false;
  }
  if (!written) {
    // The write's error code is saved and set again after marking, so the caller sees that code.
    VLIBERRCODE code = VLIBErrGet();
    GroupStoreMarkIncomplete(handle);
    VLIBErrSetCode(code);
    return -1;
  }
  return 0;
}

// Public entry point, using a default-constructed member checker.
int VELTGroupDBSet(VELTGROUPDB *handle, const char *oldKey, int oldKeyLength, VELTGROUP *group) {
  UserValidListChecker memberCheck;
  return GroupDBSetWith(handle, oldKey, oldKeyLength, group, memberCheck);
}
