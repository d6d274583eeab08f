#include <strings.h>
#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "account_session.h"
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

namespace {

constexpr int kAccountsLock = VLIB_LOCK_PW | VLIB_LOCK_GR | VLIB_LOCK_SMB;

// The upper-cased name into key; false (logged) for a bad or empty name.
bool NameKey(const char *name, char *key) {
  if (name == nullptr || name[0] == '\0' || UserKeyFromName(name, key) < 0) {
    syslog(LOG_NOTICE, "%s:%d pUser->szName[%s] is BAD.", __FILE_NAME__, __LINE__, name != nullptr ? name : "");
    return false;
  }
  return true;
}

bool Exists(VELTUSERDB *store, const char *key) {
  return VELTUserDBCheckExists(store, key, static_cast<int>(strlen(key)), nullptr, 0) == 1;
}

// Stores "#CURRENT_UID", the last uid handed out.
int SetCurrentUid(VELTUSERDB *store, int uid) {
  if (VELTBDbDelete(store->pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH) != 0 &&
      VLIBErrGet() != VLIB_ERR_NOT_FOUND) {
    VLIBErrSet(VLIB_ERR_DELETE, __FILE_NAME__, __LINE__);
    return -1;
  }
  if (VELTBDbSet(store->pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH, &uid, sizeof uid) != 0) {
    VLIBErrSet(VLIB_ERR_STORE, __FILE_NAME__, __LINE__);
    return -1;
  }
  return 0;
}

int UserSetNew(VELTUSERDB *store, VELTUSER *user) {
  char key[VELT_USER_KEY_MAX];
  if (!NameKey(user->szName, key)) return -1;
  if (Exists(store, key)) {
    VLIBErrSet(VLIB_ERR_USER_EXISTS, __FILE_NAME__, __LINE__);
    syslog(LOG_NOTICE, "%s:%d pUser->szName[%s] is EXIST.", __FILE_NAME__, __LINE__, user->szName);
    return -1;
  }
  VELTUSER record = *user;
  if (record.gid == -1) record.gid = 100;
  bool allocated = record.uid == -1;
  if (allocated) {
    record.uid = VELTUserGetFreeUid(store);
    if (record.uid < 0) {
      syslog(LOG_ERR, "%s:%d VELTUserGetFreeUid failed. VeltErr=[0x%04X]", __FILE_NAME__, __LINE__, VLIBErrGet());
      return -1;
    }
  }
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

int UserSetUpdate(VELTUSERDB *store, const char *oldName, VELTUSER *user, VLIBSZHASH **renames) {
  char newKey[VELT_USER_KEY_MAX], oldKey[VELT_USER_KEY_MAX];
  if (!NameKey(user->szName, newKey)) return -1;
  if (VLIBUnicodeUTF8StrCaseCmp(oldName, user->szName) != 0 && Exists(store, newKey)) {
    VLIBErrSet(VLIB_ERR_USER_EXISTS, __FILE_NAME__, __LINE__);
    syslog(LOG_NOTICE, "%s:%d pUser->szName[%s] is EXIST.", __FILE_NAME__, __LINE__, user->szName);
    return -1;
  }
  if (UserKeyFromName(oldName, oldKey) < 0) {
    syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper [%s] failed.", __FILE_NAME__, __LINE__, oldName);
    return -1;
  }
  if (SzVLIBSzHashGetValue(*renames, oldKey) != nullptr) {
    syslog(LOG_NOTICE, "%s:%d Duplicated key:[%s]", __FILE_NAME__, __LINE__, oldKey);
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  if (!Exists(store, oldKey)) {
    syslog(LOG_NOTICE, "%s:%d szOldName=[%s] is NOT EXIST.", __FILE_NAME__, __LINE__, oldName);
    VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, __FILE_NAME__, __LINE__);
    return -1;
  }
  VELTUSER record = *user;
  std::string home = std::string(VELT_HOMES_FOLDER) + "/" + user->szName;
  record.szHome = home.data();
  if (record.gid == -1) record.gid = 100;
  if (record.uid == -1) {
    VELTUSER *stored = nullptr;
    if (VELTUserDBGet(store, oldKey, &stored) != 0) {
      syslog(LOG_ERR, "%s:%d VELTUserDBGet failed. VeltErr=[0x%04X]", __FILE_NAME__, __LINE__, VLIBErrGet());
      return -1;
    }
    record.uid = stored->uid;
    VELTUserFree(stored);
  }
  if (VELTUserDBSet(store, oldKey, static_cast<int>(strlen(oldKey)), &record) != 0) return -1;
  if (VLIBSzHashSetValue(renames, oldKey, user->szName) < 0) {
    syslog(LOG_ERR, "%s:%d HashSetValue failed.", __FILE_NAME__, __LINE__);
    return -1;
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

void SignalDownloadScheduler() {
  char value[4];
  if (VLIBFileGetKeyValue("/etc.defaults/veltinfo.conf", "support_download", value, sizeof value, 0) > 0 &&
      strcasecmp(value, "yes") == 0 && VELTDownloadSchedulerSignal(10) == -1)
    syslog(LOG_ERR, "%s (%d)Failed to signal scheduled.", __FILE_NAME__, __LINE__);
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
      syslog(LOG_ERR, "%s:%d VELTUserModifySmbConf failed. velterr=0x%04X", __FILE_NAME__, __LINE__, VLIBErrGet());
    if (VELTUserModifyGroup(renames) != 0)
      syslog(LOG_ERR, "%s:%d VELTUserModifyGroup failed. velterr=0x%04X", __FILE_NAME__, __LINE__, VLIBErrGet());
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

}  // namespace

int VELTUserSetMany(const char **oldNames, VELTUSER **users, int count) {
  if (oldNames == nullptr || users == nullptr || count < 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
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
      int appliedCount = 0;
      for (int i = 0; i < count; ++i) {
        if (users[i] == nullptr) {
          VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
          continue;
        }
        bool created = oldNames[i] == nullptr;
        int done = created ? UserSetNew(session.store(), users[i])
                           : UserSetUpdate(session.store(), oldNames[i], users[i], &renames);
        if (done == 0) {
          applied[static_cast<size_t>(i)] = 1;
          ++appliedCount;
        } else if (created) {
          syslog(LOG_NOTICE, "%s:%d UserSetNew() failed. velterr=0x%04X", __FILE_NAME__, __LINE__, VLIBErrGet());
        } else {
          syslog(LOG_NOTICE, "%s:%d UserSetUpdate() failed. velterr=0x%04X", __FILE_NAME__, __LINE__, VLIBErrGet());
        }
      }
      PruneRenames(oldNames, users, count, renames);
      SignalDownloadScheduler();
      if (appliedCount > 0) {
        if (VELTUserDBDump(session.store()) != 0) {
          syslog(LOG_ERR, "%s:%d VELTUserDBDump failed. velterr=0x%04X", __FILE_NAME__, __LINE__, VLIBErrGet());
        } else {
          session.CloseStore();
          result = Propagate(oldNames, users, applied.data(), count, renames);
        }
      }
    }
    result = session.Finish(result);
  }
  VLIBSzHashFree(renames);
  VELTSignalQirmd(47);
  return result;
}
