#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "account_rename_files.h"
#include "account_rename_lists.h"
#include "account_rename_record.h"
#include "user_set_steps.h"
#include "velt/account.h"
#include "velt/group.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = __FILE_NAME__;

// The completion works on the text files themselves, never through the
// stores, which may hold what a killed change stored but never wrote. Every
// step is a no-op on a file that already carries the renames, so a
// completion killed in turn is completed by the next call; the stores see
// the rewritten files and are built again from them.

namespace {

int depth = 0;  // account changes of this process under way

// A line of an account file whose first field is the old name takes the new
// one (and, in "/etc/passwd", the home named after it).
int RenameFirstFields(const char *path, const AccountRename &rename, size_t homeField = 0) {
  std::string oldHome = std::string(VELT_HOMES_FOLDER) + "/" + rename.oldName;
  return AccountRenameRewriteLines(path, [&](std::string &line) {
    if (line.compare(0, rename.oldName.size() + 1, rename.oldName + ":") != 0) return false;
    std::vector<std::string> fields = AccountRenameFields(line);
    fields[0] = rename.newName;
    if (homeField > 0 && fields.size() > homeField && fields[homeField] == oldHome)
      fields[homeField] = std::string(VELT_HOMES_FOLDER) + "/" + rename.newName;
    line = AccountRenameJoin(fields);
    return true;
  });
}

// The home folder, when it still has the old name, and the backup account
// of a reserved name, when the rsync files do not carry the rename yet. Both
// steps log their failures, as they do in a change, and hold nothing up.
void MoveHomeAndBackupAccount(const AccountRename &rename) {
  VELTUSER *user = nullptr;
  if (VELTUserGet(rename.newName.c_str(), &user) != 0) return;
  struct stat home;
  std::string oldHome = std::string(VELT_HOMES_FOLDER) + "/" + rename.oldName;
  if (VLIBFileCheckKeyValue("/etc/veltinfo.conf", "userHomeEnable", "yes", 0) == 1 &&
      lstat(oldHome.c_str(), &home) == 0)
    UserHomeFolderStep(rename.oldName.c_str(), user);
  if (!NetBackupAuthUserCarried(rename.oldName.c_str(), rename.newName.c_str()))
    NetBackupAuthUserSet(rename.oldName.c_str(), user);
  VELTUserFree(user);
}

int RenameAccountFiles(const AccountRename &rename) {
  if (rename.kind == AccountRenameKind::kGroup)
    return RenameFirstFields(VELT_GROUP_FILE, rename) != 0 || RenameFirstFields(VELT_GROUP_DESC_FILE, rename) != 0 ? -1
                                                                                                                   : 0;
  return RenameFirstFields(VELT_PASSWD_FILE, rename, 5) != 0 || RenameFirstFields(VELT_SHADOW_FILE, rename) != 0 ||
                 RenameFirstFields(VELT_USER_CONF_FILE, rename) != 0 ||
                 RenameFirstFields(VELT_SMBPASSWD_FILE, rename) != 0
             ? -1
             : 0;
}

// The renames in every file: the lists that deny or confine first take the
// new names beside the old, then the account files change, then every list
// drops the old names (see account_rename_lists.h).
int CarryOut(const std::vector<AccountRename> &renames) {
  if (AccountRenameAddFirst(renames) != 0) return -1;
  for (const AccountRename &rename : renames)
    if (RenameAccountFiles(rename) != 0) return -1;
  if (AccountRenameFinishLists(renames) != 0) return -1;
  for (const AccountRename &rename : renames)
    if (rename.kind == AccountRenameKind::kUser) MoveHomeAndBackupAccount(rename);
  return 0;
}

}  // namespace

int AccountRenameComplete() {
  std::vector<AccountRename> renames;
  std::vector<std::string> refused;
  if (AccountRenameRecordRead(&renames, &refused) != 0) return -1;
  if (renames.empty() && refused.empty())
    return access(kAccountRenameRecord, F_OK) == 0 ? AccountRenameRecordRemove() : 0;
  for (std::string &line : refused) line = "[" + AccountRenameLogText(line) + "] (not a rename)";
  std::vector<AccountRename> passed = AccountRenameCheck(renames, &refused);
  if (CarryOut(passed) != 0) {
    syslog(LOG_ERR, "%s:%d the renames cannot be completed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  if (refused.empty()) return AccountRenameRecordRemove();
  // The record was made by no call of ours, or damaged: what it holds stays
  // where it can be looked at, out of every later call's way.
  for (const std::string &line : refused)
    syslog(LOG_ERR, "%s:%d a line of the rename record is not carried out: %s", kSource, __LINE__, line.c_str());
  if (AccountRenameRecordSetAside() == 0) {
    syslog(LOG_ERR, "%s:%d the rename record is moved to %s", kSource, __LINE__, kAccountRenameRefused);
    return 0;
  }
  syslog(LOG_ERR, "%s:%d the rename record cannot be moved aside. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  return -1;
}

AccountChangeScope::AccountChangeScope() {
  if (depth++ == 0) completion_ = AccountRenameComplete();
}

AccountChangeScope::~AccountChangeScope() { --depth; }
