/*
 * Makes room for the FTP service's system group and users, and adds them. A group or user named
 * ftp or anonymous with an id above kUserIdsOfTheAppliance is first copied to the first free
 * name<n>. AddFtpSystemAccounts then appends fixed lines to /etc/group, /etc/passwd and
 * /etc/shadow for names not found. UPDTAddFtpAccounts stops at the first step that fails.
 */
#include "config_migration.h"
#include "config_steps.h"

#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "account_lookup.h"
#include "velt/group.h"
#include "velt/log.h"
#include "velt/account.h"
#include "velt/user.h"
#include "vlib/file.h"

namespace {

constexpr uint32_t kGroupCopiedEvent = 0x11800602;
constexpr uint32_t kUserCopiedEvent = 0x11800E02;
constexpr int kUserIdsOfTheAppliance = 1024;  // above: accounts the users made

// The first of base1..base<last> that is no account yet ("" when none is).
template <typename Exists>
bool FirstFreeName(const char *base, int last, char *name, size_t size, Exists exists) {
  // Names are tried from base1 upward, for example ftp1, ftp2 and so on, calling exists on each.
  // When all are taken, name holds the last one tried and false is returned.
  for (int i = 1; i <= last; ++i) {
    std::snprintf(name, size, "%s%d", base, i);
    if (!exists(name)) return true;
  }
  return false;
}

// A group "ftp" that a user made (gid above 1024) is copied to ftp<n>, so
// that the system's "ftp" group can take its name back.
bool CopyConflictingFtpGroup() {
  gid_t gid = 0;
  // A missing group, or one with a gid of 1024 or less, needs no copy and counts as success.
  if (!UPDTGroupExists("ftp", &gid) || gid <= kUserIdsOfTheAppliance) return true;
  char name[64];
  if (!FirstFreeName("ftp", 63, name, sizeof name, [](const char *n) { return UPDTGroupExists(n); })) return false;
  VELTGROUP *group = nullptr;
  if (VELTGroupGet("ftp", &group) < 0) {
    syslog(LOG_ERR, "%s (%d) Failed to VELTGroupGet() group [ftp].", "updater", __LINE__);
    return false;
  }
  // The fetched group is renamed to the free name and passed to VELTGroupSet with nullptr as the
  // first argument; its result decides added.
  group->szName = name;
  bool added = VELTGroupSet(nullptr, group) == 0;
  VELTGroupFree(group);
  if (added) VELTLogSet(VELT_LOG_MANAGEMENT, 1, kGroupCopiedEvent, "ftp", name, "", "");
  return added;
}

bool AddLine(const char *file, const char *line) {
  if (VLIBFileAddLine(file, nullptr, line, 0) > 0) return true;
  syslog(LOG_ERR, "%s (%d) Failed to VLIBFileAddLine in to %s.", "updater", __LINE__, file);
  return false;
}

// The system accounts of the FTP service, where no account of their names is.
bool AddFtpSystemAccounts() {
  // A line is added only for a name not found. A user needs both its passwd and its shadow line,
  // and the chain stops at the first AddLine that fails.
  if (!UPDTGroupExists("ftp") && !AddLine("/etc/group", "ftp:x:21:nobody,ftp,nobody")) return false;
  if (!UPDTUserExists("anonymous") &&
      !(AddLine("/etc/passwd", "anonymous:x:21:21:Anonymous FTP User:/nonexist:/sbin/nologin") &&
        AddLine("/etc/shadow", "anonymous:*:10933:0:99999:7:::")))
    return false;
  if (!UPDTUserExists("ftp") && !(AddLine("/etc/passwd", "ftp:x:21:21:Anonymous FTP User:/nonexist:/sbin/nologin") &&
                                  AddLine("/etc/shadow", "ftp:*:10933:0:99999:7:::")))
    return false;
  return true;
}

}  // namespace

int CopyConflictingUser(const char *name) {
  uid_t uid = 0;
  // No such user, or a uid of 1024 or less, leaves nothing to do and gives 0.
  if (!UPDTUserExists(name, &uid) || uid <= kUserIdsOfTheAppliance) return 0;
  char copyName[64];
  // Names up to name127 are tried; with all taken, -1 comes back.
  if (!FirstFreeName(name, 127, copyName, sizeof copyName, [](const char *n) { return UPDTUserExists(n); })) return -1;

  VELTUSER *user = nullptr;
  if (VELTUserGet(name, &user) < 0) {
    syslog(LOG_ERR, "%s (%d) Failed to VELTUserGet() user [%s].", "updater", __LINE__, name);
    return -1;
  }
  char lmHash[33] = {};
  char ntHash[33] = {};
  if (VELTUserGetSmbPasswd(name, lmHash, sizeof lmHash, ntHash, sizeof ntHash) < 0) {
    syslog(LOG_ERR, "%s (%d) Failed to VELTUserGetSmbPasswd() user [%s].", "updater", __LINE__, name);
    VELTUserFree(user);
    return -1;
  }
  VELTUSER *copy = nullptr;
  int result = -1;
  // The copy gets fresh settings, except for the description and expiry day taken from the
  // account. Its passwords are set only after it has been stored.
  if (VELTUserAlloc(&copy, copyName, nullptr, -1, 100, user->szDesc, nullptr, nullptr, user->expireDay, 0, nullptr, 0) <
          0 ||
      VELTUserSet(nullptr, copy) < 0) {
    syslog(LOG_ERR, "%s (%d) Failed to VELTUserSet() user [%s].", "updater", __LINE__, copyName);
  } else {
    // The copy is logged once stored, even if setting its passwords fails afterwards.
    VELTLogSet(VELT_LOG_MANAGEMENT, 1, kUserCopiedEvent, name, copyName, "", "");
    // The copy keeps the account's passwords: its hashes, not a new text.
    const char *passwords[] = {user->szPasswd};
    const char *lmHashes[] = {lmHash};
    const char *ntHashes[] = {ntHash};
    if (VELTUserSetPasswd(&copy, passwords, lmHashes, ntHashes, 1) < 0)
      syslog(LOG_ERR, "%s (%d) Failed to VELTUserSetPasswd() user [%s].", "updater", __LINE__, copyName);
    else
      result = 0;
  }
  // Both structures are freed on both branches once VELTUserGet has succeeded.
  VELTUserFree(copy);
  VELTUserFree(user);
  return result;
}

int UPDTAddFtpAccounts(void) {
  // && ends the chain at the first failure. For example, a failed group copy leaves both users and
  // the system accounts untouched.
  bool added = CopyConflictingFtpGroup() && CopyConflictingUser("ftp") == 0 && CopyConflictingUser("anonymous") == 0 &&
               AddFtpSystemAccounts();
  if (added) return 0;
  syslog(LOG_ERR, "%s (%d) Failed to add ftp user/group.", "updater", __LINE__);
  return -1;
}
