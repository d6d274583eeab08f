#include <syslog.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "account_id_rule.h"
#include "account_rename_lists.h"
#include "account_rename_record.h"
#include "group_store_internal.h"
#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/lock.h"
#include "vlib/szhash.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

constexpr int kWriteLocks = VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SMB;

// One share's three lists with the group entry renamed; 1 when any changed.
int RenameInShare(VELTSHARE *share, const char *oldName, const char *newName, VELTSHAREDB *shares) {
  char *const lists[3] = {share->szInvalidUsers, share->szWriteList, share->szReadList};
  char *renamed[3] = {};
  int changed = 0, result = 0;
  for (int i = 0; i < 3 && result == 0; ++i) {
    int replaced = ReplaceGrpInString(lists[i], &renamed[i], oldName, newName);
    if (replaced < 0) {
      syslog(LOG_ERR, "%s:%d ReplaceGrpInString fail VELTErr=[0x%04X]", kSource, __LINE__, VLIBErrGet());
      result = -1;
    }
    changed |= replaced == 1;
  }
  if (result == 0 && changed) {
    VELTSHARE updated = *share;
    updated.szInvalidUsers = renamed[0];
    updated.szWriteList = renamed[1];
    updated.szReadList = renamed[2];
    if (VELTShareDBSet(shares, share->szName, &updated) != 0) {
      syslog(LOG_ERR, "%s:%d VELTShareDBSet failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      result = -1;
    }
  }
  for (int i = 0; i < 3; ++i)
    if (renamed[i] != lists[i]) free(renamed[i]);
  return result;
}

// Renames the group's entries in every share's lists of the store opened
// before the rename and regenerates the Samba configuration.
int RenameInShares(VELTSHAREDB *shares, const char *oldName, const char *newName) {
  if (shares == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  VLIBSZHASH *handled = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP);
  if (handled == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  VELTSHARE *share = nullptr;
  int result = 0, walked = 0;
  while (result == 0 && VELTShareDBCursorGet(shares, &share) == 0) {
    // A rewritten share may come round again in the walk.
    if (SzVLIBSzHashGetValue(handled, share->szName) != nullptr) continue;
    if (VLIBSzHashSetValue(&handled, share->szName, "") < 0) {
      syslog(LOG_ERR, "%s:%d HashSetValue failed.", kSource, __LINE__);
      result = -1;
      break;
    }
    ++walked;
    result = RenameInShare(share, oldName, newName, shares);
  }
  if (result == 0 && walked > 0 && VELTShareDBDump(shares) != 0) {
    syslog(LOG_ERR, "%s:%d VELTShareDBDump failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    result = -1;
  }
  VELTShareFree(share);
  VLIBSzHashFree(handled);
  return result;
}

// Whether name may be given to a group, new or renamed
// (VELTGroupNameIsValid). The store still takes a name with a run of blanks
// that an older build gave, so that its group can be changed and renamed
// away; no group is given such a name anew (AccountNameHasFoldedRun).
bool NameMayBeGiven(const char *name) {
  if (VELTGroupNameIsValid(name) == 1) return true;
  syslog(LOG_NOTICE, "%s:%d group name [%s] is BAD.", kSource, __LINE__, AccountRenameLogText(name).c_str());
  VLIBErrSet(VLIB_ERR_BAD_GROUP_NAME, kSource, __LINE__);
  return false;
}

// The gid stored under key, or -1 (0x1800) when it cannot be read.
int StoredGid(VELTGROUPDB *handle, const char *key, int keyLength) {
  void *text = nullptr;
  int size = 0, gid = -1;
  std::string name, members;
  bool read = VELTBDbGet(handle->pGRPName, key, keyLength + 1, &text, &size) == 0 && size > 0 &&
              static_cast<char *>(text)[size - 1] == '\0' &&
              GroupLineParse(static_cast<char *>(text), &name, &gid, &members) == 1;
  free(text);
  if (read) return gid;
  VLIBErrSet(VLIB_ERR_GROUP_NOT_FOUND, kSource, __LINE__);
  return -1;
}

// Stores the group (new, or over the group now called oldName) and dumps;
// the stored spelling of the old name into storedOld.
int WriteGroup(VELTGROUPDB *handle, const char *oldName, VELTGROUP *group, std::string *storedOld) {
  bool allocated = false;
  if (group->gid == -1) {
    // The gid is taken before the names are checked, also for a rename.
    group->gid = VELTGroupGetFreeGid(handle);
    if (group->gid < 0) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
    allocated = true;
  }
  char key[VELT_GROUP_KEY_MAX], oldKey[VELT_GROUP_KEY_MAX];
  int keyLength = group->szName == nullptr ? -1 : GroupKeyFromName(group->szName, key);
  if (keyLength <= 0) {
    if (keyLength == 0) VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int oldLength = 0;
  if (oldName != nullptr) {
    oldLength = GroupKeyFromName(oldName, oldKey);
    if (oldLength <= 0) {
      if (oldLength == 0) VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
  }
  bool sameKey = oldName != nullptr && strcmp(key, oldKey) == 0;
  if (!sameKey && VELTGroupDBCheckExists(handle, key, keyLength, nullptr, 0) == 1) {
    VLIBErrSet(VLIB_ERR_GROUP_EXISTS, kSource, __LINE__);
    return -1;
  }
  int written = 0, storedGid = -1;
  if (oldName != nullptr) {
    // Only the stored name, up to simple case folding, answers the old name
    // and may take a new name of the same upper-cased form: "admın" and
    // "admin" are two names to every reader that compares bytes.
    char stored[VELT_GROUP_KEY_MAX];
    if (VELTGroupDBCheckExists(handle, oldKey, oldLength, stored, sizeof stored) != 1 ||
        VLIBUnicodeUTF8StrFoldEqual(stored, oldName) != 1) {
      VLIBErrSet(VLIB_ERR_GROUP_NOT_FOUND, kSource, __LINE__);
      return -1;
    }
    if (sameKey && VLIBUnicodeUTF8StrFoldEqual(stored, group->szName) != 1) {
      VLIBErrSet(VLIB_ERR_GROUP_EXISTS, kSource, __LINE__);
      return -1;
    }
    // Groups may share a gid (a copy of a group keeps the gid of its files),
    // but the system's groups keep theirs and only root holds gid 0.
    storedGid = StoredGid(handle, oldKey, oldLength);
    if (storedGid == -1 || !AccountIdMayChange("gid", group->szName, GroupIdIsSystem(storedGid), storedGid, group->gid))
      return -1;
    // A name is renamed away only where the completion of the rename would
    // rename it too.
    if (strcmp(stored, group->szName) != 0 && !AccountRenameOldNameIsValid(AccountRenameKind::kGroup, stored)) {
      syslog(LOG_NOTICE, "%s:%d group [%s] cannot be renamed.", kSource, __LINE__,
             AccountRenameLogText(stored).c_str());
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
    if (strcmp(stored, group->szName) != 0 && !NameMayBeGiven(group->szName)) return -1;
    *storedOld = stored;
    written = VELTGroupDBSet(handle, oldKey, oldLength, group);
  } else {
    if (!AccountIdMayChange("gid", group->szName, false, -1, group->gid) || !NameMayBeGiven(group->szName)) return -1;
    written = VELTGroupDBSet(handle, nullptr, 0, group);
  }
  if (written != 0) {
    syslog(LOG_ERR, "%s:%d VELTGroupDBSet failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  if (allocated) {
    if (VELTBDbDelete(handle->pGRPGID, VELT_BDB_KEY_CURRENT_GID, VELT_BDB_KEY_CURRENT_GID_LENGTH) != 0) {
      VLIBErrSet(VLIB_ERR_DELETE, kSource, __LINE__);
      return -1;
    }
    if (VELTBDbSet(handle->pGRPGID, VELT_BDB_KEY_CURRENT_GID, VELT_BDB_KEY_CURRENT_GID_LENGTH, &group->gid,
                   sizeof group->gid) != 0) {
      VLIBErrSet(VLIB_ERR_STORE, kSource, __LINE__);
      return -1;
    }
  }
  // A rename is recorded before the first file changes (see
  // account_rename_record.h), and the share lists that deny the group name
  // it under the new name too before the group files do.
  bool renamed = oldName != nullptr && *storedOld != group->szName;
  std::vector<AccountRename> renames = {{AccountRenameKind::kGroup, *storedOld, group->szName, storedGid}};
  if (renamed && AccountRenameRecordAdd(renames) != 0) return -1;
  if (renamed && AccountRenameAddFirst(renames) != 0) {
    syslog(LOG_ERR, "%s:%d the rename is left to the next call. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  if (VELTGroupDBDump(handle) != 0) {
    VLIBERRCODE code = VLIBErrGet();
    syslog(LOG_ERR, "%s:%d VELTGroupDBDump failed. velterr=0x%04X", kSource, __LINE__, code);
    // Failed before its renames, the dump left the files as they were;
    // failed at a rename, it may have moved one, and the next call
    // completes the rename.
    if (renamed && code != VLIB_ERR_RENAME) AccountRenameRecordRemove();
    VLIBErrSetCode(code);
    return -1;
  }
  return 0;
}

int SetUnderLocks(const char *oldName, VELTGROUP *group, VELTSHAREDB *shares) {
  VELTGROUPDB *handle = VELTGroupDBOpen();
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  std::string storedOld;
  int result = WriteGroup(handle, oldName, group, &storedOld);
  VELTGroupDBClose(handle);
  if (result != 0 || oldName == nullptr || storedOld == group->szName) return result;
  // The group stays renamed when its share entries cannot follow: the
  // completion then renames them, or leaves the rename to the next call.
  result = RenameInShares(shares, storedOld.c_str(), group->szName);
  if (result != 0) syslog(LOG_ERR, "%s:%d Rename group in smb.conf failed.", kSource, __LINE__);
  VLIBERRCODE code = VLIBErrGet();
  if (AccountRenameComplete() != 0)
    syslog(LOG_ERR, "%s:%d the rename is left to the next call. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  VLIBErrSetCode(code);
  return result;
}

}  // namespace

int VELTGroupSet(const char *oldName, VELTGROUP *group) {
  if (group == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (ErrVLIBFileLock(kWriteLocks | VLIB_LOCK_EXCLUSIVE, kGroupLockSeconds) != 0) {
    VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
    return -1;
  }
  int result = -1;
  VLIBERRCODE code = 0;
  {
    AccountChangeScope change;
    VELTSHAREDB *shares = nullptr;
    if (change.completion() == 0) {
      // A share store built once "/etc/group" holds the new name would check
      // the share lists against it and drop the old entries (an "invalid
      // users" entry among them, readmitting the group) before they could
      // be renamed: so the store is opened, and built when missing or stale,
      // first. Its rebuild takes the group store's rebuild lock inside its
      // own, the order every store rebuild keeps.
      shares = oldName != nullptr ? VELTShareDBOpen() : nullptr;
      result = SetUnderLocks(oldName, group, shares);
    }
    code = VLIBErrGet();
    VELTShareDBClose(shares);
  }
  if (VLIBFileUnlock(kWriteLocks) != 0) {
    VLIBErrSet(VLIB_ERR_UNLOCK, kSource, __LINE__);
    return -1;
  }
  VLIBErrSetCode(code);
  return result;
}
