#include <strings.h>
#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "account_id_rule.h"
#include "account_rename_lists.h"
#include "account_rename_record.h"
#include "account_session.h"
#include "bdb_internal.h"
#include "user_set_steps.h"
#include "user_store_internal.h"
#include "velt/account.h"
#include "velt/download.h"
#include "velt/group.h"
#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/lock.h"
#include "vlib/proc.h"
#include "vlib/szhash.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

constexpr int kAccountsLock = VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SMB;

// The upper-cased name into key; false (logged) for a bad or empty name.
bool NameKey(const char *name, char *key) {
  if (name == nullptr || name[0] == '\0' || UserKeyFromName(name, key) < 0) {
    syslog(LOG_NOTICE, "%s:%d pUser->szName[%s] is BAD.", kSource, __LINE__, name != nullptr ? name : "");
    return false;
  }
  return true;
}

bool UserIsSystemAccount(const VELTUSER *user) { return UserIdIsSystem(user->uid); }

// Whether name may be given to a user, new or renamed (VELTUserNameIsValid).
// The store still takes a name with a run of blanks, "." or ".." that an
// older build gave, so that its user can be changed and renamed away; no
// user is given such a name anew.
bool NameMayBeGiven(const char *name) {
  if (VELTUserNameIsValid(name) == 1) return true;
  syslog(LOG_NOTICE, "%s:%d pUser->szName[%s] is BAD.", kSource, __LINE__, AccountRenameLogText(name).c_str());
  VLIBErrSet(VLIB_ERR_BAD_USER_NAME, kSource, __LINE__);
  return false;
}

bool Exists(VELTUSERDB *store, const char *key) {
  return VELTUserDBCheckExists(store, key, static_cast<int>(strlen(key)), nullptr, 0) == 1;
}

// Stores "#CURRENT_UID", the last uid handed out.
int SetCurrentUid(VELTUSERDB *store, int uid) {
  if (VELTBDbDelete(store->pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH) != 0 &&
      VLIBErrGet() != VLIB_ERR_NOT_FOUND) {
    VLIBErrSet(VLIB_ERR_DELETE, kSource, __LINE__);
    return -1;
  }
  if (VELTBDbSet(store->pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH, &uid, sizeof uid) != 0) {
    VLIBErrSet(VLIB_ERR_STORE, kSource, __LINE__);
    return -1;
  }
  return 0;
}

bool UidIsHeld(VELTUSERDB *store, int uid) {
  char idKey[12];
  void *name = nullptr;
  int size = 0;
  bool held = BDbGetIfStored(store->pPWDUID, idKey, UserIdKey(uid, idKey), &name, &size) == 1;
  free(name);
  return held;
}

// Whether record may hold its uid and gid, as the user stored (nullptr for
// a new user): the rule of account_id_rule.h, and no uid that another user
// holds (two accounts would reach each other's files).
bool UserIdsMayChange(VELTUSERDB *store, const VELTUSER *stored, const VELTUSER &record) {
  bool system = stored != nullptr && UserIsSystemAccount(stored);
  int storedUid = stored != nullptr ? stored->uid : -1;
  if (!AccountIdMayChange("uid", record.szName, system, storedUid, record.uid)) return false;
  if (!AccountIdMayChange("gid", record.szName, system, stored != nullptr ? stored->gid : -1, record.gid)) return false;
  if (record.uid == storedUid || !UidIsHeld(store, record.uid)) return true;
  syslog(LOG_NOTICE, "%s:%d uid %d for [%s] is held by another user.", kSource, __LINE__, record.uid, record.szName);
  VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
  return false;
}

// The names one call renames, upper-cased: the old names it takes away and
// the new names it gives. No record of the call may take a name the call
// renames away or rename away a name it gives, so that the call's renames
// are one mapping that a file already renamed does not change again (see
// account_rename_record.h); such a record is refused as a name taken.
struct CallRenames {
  std::set<std::string> takenAway, given;
};

int UserSetNew(VELTUSERDB *store, VELTUSER *user, const CallRenames &call) {
  char key[VELT_USER_KEY_MAX];
  if (!NameKey(user->szName, key)) return -1;
  if (Exists(store, key) || call.takenAway.count(key) > 0) {
    VLIBErrSet(VLIB_ERR_USER_EXISTS, kSource, __LINE__);
    syslog(LOG_NOTICE, "%s:%d pUser->szName[%s] is EXIST.", kSource, __LINE__, user->szName);
    return -1;
  }
  VELTUSER record = *user;
  if (record.gid == -1) record.gid = 100;
  bool allocated = record.uid == -1;
  if (allocated) {
    record.uid = VELTUserGetFreeUid(store);
    if (record.uid < 0) {
      syslog(LOG_ERR, "%s:%d VELTUserGetFreeUid failed. VeltErr=[0x%04X]", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
  }
  if (!UserIdsMayChange(store, nullptr, record) || !NameMayBeGiven(record.szName)) return -1;
  if (VELTUserDBSet(store, nullptr, 0, &record) != 0) return -1;
  if (allocated && SetCurrentUid(store, record.uid) != 0) {
    // The user goes again: a uid not recorded as handed out would be handed
    // out twice.
    VLIBERRCODE code = VLIBErrGet();
    VELTUserDBDelete(store, key);
    VLIBErrSetCode(code);
    return -1;
  }
  user->uid = record.uid;
  user->gid = record.gid;
  return 0;
}

// The stored user that oldKey names as oldName: only the stored name, up to
// simple case folding, answers (two names of one upper-cased form, such as
// "admın" and "admin", are two names to every reader that compares bytes).
VELTUSER *ReadOldUser(VELTUSERDB *store, const char *oldName, const char *oldKey) {
  VELTUSER *stored = nullptr;
  if (VELTUserDBGet(store, oldKey, &stored) == 0 && VLIBUnicodeUTF8StrFoldEqual(stored->szName, oldName) == 1)
    return stored;
  VELTUserFree(stored);
  syslog(LOG_NOTICE, "%s:%d szOldName=[%s] is NOT EXIST.", kSource, __LINE__, oldName);
  VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, kSource, __LINE__);
  return nullptr;
}

// Whether the change of stored into user may be made: the new name must be
// free (or this account's own, up to simple case folding), a system
// account keeps its name, also in letter case, and a name is renamed away
// only where the completion of the rename would rename it too.
bool MayRename(const VELTUSER *stored, const VELTUSER *user, bool sameKey) {
  if (sameKey && VLIBUnicodeUTF8StrFoldEqual(stored->szName, user->szName) != 1) {
    VLIBErrSet(VLIB_ERR_USER_EXISTS, kSource, __LINE__);
    syslog(LOG_NOTICE, "%s:%d pUser->szName[%s] is EXIST.", kSource, __LINE__, user->szName);
    return false;
  }
  if (strcmp(stored->szName, user->szName) == 0) return true;
  if (UserIsSystemAccount(stored)) {
    VLIBErrSet(VLIB_ERR_USER_UNDELETABLE, kSource, __LINE__);
    syslog(LOG_NOTICE, "%s:%d system user [%s] keeps its name.", kSource, __LINE__, stored->szName);
    return false;
  }
  if (!AccountRenameOldNameIsValid(AccountRenameKind::kUser, stored->szName)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    syslog(LOG_NOTICE, "%s:%d user [%s] cannot be renamed.", kSource, __LINE__,
           AccountRenameLogText(stored->szName).c_str());
    return false;
  }
  return true;
}

// A rename (stored name to a new name, byte for byte another) is added to
// renamed.
int UserSetUpdate(VELTUSERDB *store, const char *oldName, VELTUSER *user, VLIBSZHASH **renames,
                  std::vector<AccountRename> *renamed, CallRenames *call) {
  char newKey[VELT_USER_KEY_MAX], oldKey[VELT_USER_KEY_MAX];
  if (!NameKey(user->szName, newKey)) return -1;
  if (UserKeyFromName(oldName, oldKey) < 0) {
    syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper [%s] failed.", kSource, __LINE__, oldName);
    return -1;
  }
  bool sameKey = strcmp(newKey, oldKey) == 0;
  bool renaming = strcmp(oldName, user->szName) != 0;
  if ((!sameKey && (Exists(store, newKey) || call->takenAway.count(newKey) > 0)) ||
      (renaming && call->given.count(oldKey) > 0)) {
    VLIBErrSet(VLIB_ERR_USER_EXISTS, kSource, __LINE__);
    syslog(LOG_NOTICE, "%s:%d pUser->szName[%s] is EXIST.", kSource, __LINE__, user->szName);
    return -1;
  }
  if (SzVLIBSzHashGetValue(*renames, oldKey) != nullptr) {
    syslog(LOG_NOTICE, "%s:%d Duplicated key:[%s]", kSource, __LINE__, oldKey);
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VELTUSER *stored = ReadOldUser(store, oldName, oldKey);
  if (stored == nullptr) return -1;
  if (!MayRename(stored, user, sameKey)) {
    VELTUserFree(stored);
    return -1;
  }
  VELTUSER record = *user;
  // A system account's home is its own (root's is "/root"); the others' is
  // always the one named after them.
  std::string home =
      UserIsSystemAccount(stored) ? std::string(stored->szHome) : std::string(VELT_HOMES_FOLDER) + "/" + user->szName;
  record.szHome = home.data();
  // A system account's gid is its own too.
  if (record.gid == -1) record.gid = UserIsSystemAccount(stored) ? stored->gid : 100;
  if (record.uid == -1) record.uid = stored->uid;
  bool idsAllowed = UserIdsMayChange(store, stored, record);
  std::string storedName = stored->szName;
  int storedUid = stored->uid;
  VELTUserFree(stored);
  if (!idsAllowed || (storedName != user->szName && !NameMayBeGiven(user->szName))) return -1;
  if (VELTUserDBSet(store, oldKey, static_cast<int>(strlen(oldKey)), &record) != 0) return -1;
  if (VLIBSzHashSetValue(renames, oldKey, user->szName) < 0) {
    syslog(LOG_ERR, "%s:%d HashSetValue failed.", kSource, __LINE__);
    return -1;
  }
  if (storedName != user->szName) {
    renamed->push_back({AccountRenameKind::kUser, storedName, user->szName, storedUid});
    call->takenAway.insert(oldKey);
    call->given.insert(newKey);
  }
  user->uid = record.uid;
  user->gid = record.gid;
  return 0;
}

// Only real renames stay in the map: a record whose old name equals its new
// name byte for byte renames nothing.
void PruneRenames(const char **oldNames, VELTUSER **users, int count, VLIBSZHASH *renames) {
  for (int i = 0; i < count; ++i) {
    char oldKey[VELT_USER_KEY_MAX];
    if (oldNames[i] == nullptr || users[i] == nullptr || users[i]->szName == nullptr ||
        strcmp(oldNames[i], users[i]->szName) != 0 || UserKeyFromName(oldNames[i], oldKey) < 0)
      continue;
    SzVLIBSzHashRemoveKey(renames, oldKey);
  }
}

// The share and group stores hold lists of user names that a rename must
// reach. Built only after the user files changed, they would check those
// lists against the new names, drop the old ones (an "invalid users" entry
// among them) and leave nothing to rename: so they are built, when missing,
// while the user files still hold the old names.
void BuildNameListStores(const char **oldNames, int count) {
  bool renames = false;
  for (int i = 0; i < count; ++i) renames = renames || oldNames[i] != nullptr;
  if (!renames) return;
  VELTShareDBClose(VELTShareDBOpen());
  VELTGroupDBClose(VELTGroupDBOpen());
}

// The share and group stores hold the lists as the text files held them
// before the first pass wrote the new names beside the old (see
// account_rename_lists.h): the steps below write the lists from the stores
// with the renames applied, and a share dump meanwhile adds the new names
// from the record again (VELTShareDBDump). So the stores are stamped with
// the text files' new times rather than built again, thousands of records.
void KeepNameListStores() {
  VELTSHAREDB *shares = nullptr;
  VELTGROUPDB *groups = nullptr;
  if (VELTShareDBOpenFile(&shares, VELT_SHARE_DB_PATH) >= 0 && ShareDbConfSyncTimeSet(shares) != 0)
    syslog(LOG_ERR, "%s:%d the share store cannot be stamped. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  if (VELTGroupDBOpenFile(&groups, VELT_GROUP_DB_PREFIX) >= 0 && GroupDbConfSyncTimeSet(groups) != 0)
    syslog(LOG_ERR, "%s:%d the group store cannot be stamped. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  VELTShareDBClose(shares);
  VELTGroupDBClose(groups);
}

// The lists that deny take the new names beside the old (see
// account_rename_lists.h); false when they cannot, and the user files must
// not change.
bool AddNewNamesFirst(const std::vector<AccountRename> &renamed) {
  if (renamed.empty()) return true;
  if (AccountRenameAddFirst(renamed) != 0) return false;
  KeepNameListStores();
  return true;
}

void SignalDownloadScheduler() {
  char value[4];
  if (VLIBFileGetKeyValue("/etc.defaults/veltinfo.conf", "support_download", value, sizeof value, 0) > 0 &&
      strcasecmp(value, "yes") == 0 && VELTDownloadSchedulerSignal(10) == -1)
    syslog(LOG_ERR, "%s (%d)Failed to signal scheduled.", kSource, __LINE__);
}

bool HashIsEmpty(const VLIBSZHASH *renames) {
  VLIBSZLIST *keys = PslVLIBSzListAlloc(512);
  int count = keys == nullptr ? 0 : VLIBSzHashEnumKey(renames, &keys);
  VLIBSzListFree(keys);
  return count <= 0;
}

// Carries the applied records into the rest of the system; the FTP chroot
// step's outcome is the call's.
int Propagate(const char **oldNames, VELTUSER **users, const unsigned char *applied, int count, VLIBSZHASH *renames) {
  if (!HashIsEmpty(renames)) {
    if (VELTUserModifySmbConf(renames) != 0)
      syslog(LOG_ERR, "%s:%d VELTUserModifySmbConf failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    if (VELTUserModifyGroup(renames) != 0)
      syslog(LOG_ERR, "%s:%d VELTUserModifyGroup failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  }
  for (int i = 0; i < count; ++i) {
    if (!applied[i]) continue;
    if (strcmp(users[i]->szName, "guest") == 0) SDKISetGuestAfpd(users[i]);
    NetBackupAuthUserSet(oldNames[i], users[i]);
  }
  if (VLIBFileCheckKeyValue("/etc/veltinfo.conf", "userHomeEnable", "yes", 0) == 1) {
    for (int i = 0; i < count; ++i)
      if (applied[i] && !UserHomeFolderStep(oldNames[i], users[i])) break;
  }
  return UserFtpChrootStep(oldNames, users, applied, count);
}

// Makes sure every file carries the renames of this call; the call's result
// stays its own.
void CompleteRenames() {
  VLIBERRCODE code = VLIBErrGet();
  if (AccountRenameComplete() != 0)
    syslog(LOG_ERR, "%s:%d the renames are left to the next call. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  VLIBErrSetCode(code);
}

void DropRenameRecord() {
  VLIBERRCODE code = VLIBErrGet();
  AccountRenameRecordRemove();
  VLIBErrSetCode(code);
}

}  // namespace

int VELTUserSetMany(const char **oldNames, VELTUSER **users, int count) {
  if (oldNames == nullptr || users == nullptr || count < 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (count == 0) {
    VELTSignalQirmd(47);
    return 0;
  }
  VLIBSZHASH *renames = VLIBSzHashAlloc(512);
  std::vector<unsigned char> applied(static_cast<size_t>(count), 0);
  int result = -1;
  if (renames != nullptr) {
    AccountSession session(kAccountsLock | VLIB_LOCK_EXCLUSIVE);
    if (session.ok()) {
      BuildNameListStores(oldNames, count);
      std::vector<AccountRename> renamed;
      CallRenames call;
      int appliedCount = 0;
      VLIBERRCODE refusal = 0;  // why the first refused record failed
      for (int i = 0; i < count; ++i) {
        if (users[i] == nullptr) {
          VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
          if (refusal == 0) refusal = VLIB_ERR_BAD_PARAMETER;
          continue;
        }
        bool created = oldNames[i] == nullptr;
        int done = created ? UserSetNew(session.store(), users[i], call)
                           : UserSetUpdate(session.store(), oldNames[i], users[i], &renames, &renamed, &call);
        if (done == 0) {
          applied[static_cast<size_t>(i)] = 1;
          ++appliedCount;
          continue;
        }
        if (refusal == 0) refusal = VLIBErrGet();
        if (created) {
          syslog(LOG_NOTICE, "%s:%d UserSetNew() failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
        } else {
          syslog(LOG_NOTICE, "%s:%d UserSetUpdate() failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
        }
      }
      PruneRenames(oldNames, users, count, renames);
      SignalDownloadScheduler();
      // The renames are recorded before the first file changes, and the
      // lists that deny take the new names beside the old before the user
      // files do; once the steps below ran, the completion finds every file
      // renamed (or renames what a failed step left) and removes the record.
      if (appliedCount > 0 && AccountRenameRecordAdd(renamed) != 0) {
        syslog(LOG_ERR, "%s:%d the renames cannot be recorded. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      } else if (appliedCount > 0 && !AddNewNamesFirst(renamed)) {
        syslog(LOG_ERR, "%s:%d the renames are left to the next call. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      } else if (appliedCount > 0 && VELTUserDBDump(session.store()) != 0) {
        syslog(LOG_ERR, "%s:%d VELTUserDBDump failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
        // A dump that failed before its renames left every file as it was;
        // one that failed at a rename may have moved some files, and the
        // next call completes the renames.
        if (VLIBErrGet() != VLIB_ERR_RENAME) DropRenameRecord();
      } else if (appliedCount > 0) {
        session.CloseStore();
        result = Propagate(oldNames, users, applied.data(), count, renames);
        // Every file carries the renames now, or the completion renames what
        // a failed step left; then the record goes.
        if (!renamed.empty()) CompleteRenames();
      }
      // A call that refused a record reports why the first one was refused,
      // unless a step after the records failed.
      if (refusal != 0 && (appliedCount == 0 || result == 0)) VLIBErrSetCode(refusal);
    }
    result = session.Finish(result);
  }
  VLIBSzHashFree(renames);
  VLIBERRCODE code = VLIBErrGet();
  VELTSignalQirmd(47);
  VLIBErrSetCode(code);
  return result;
}
