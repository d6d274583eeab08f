#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "account_rename_record.h"
#include "ftp_internal.h"
#include "user_set_steps.h"
#include "velt/account.h"
#include "velt/ftp.h"
#include "velt/group.h"
#include "velt/share.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/rewrite.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

// The completion works on the text files themselves, never through the
// stores: a store built from files that hold the two names half and half
// checks each list against the other file and drops the name it does not
// find there, the denied one among them. Every step is a no-op on a file
// that already carries the new name, so a completion killed in turn is
// completed by the next call; the stores see the rewritten files and are
// built again from them.

namespace {

int depth = 0;  // account changes of this process under way

// Rewrites the lines of a file through change, which edits a line (without
// its line break) and says whether it did; the file is replaced only when
// a line changed. A missing file holds nothing to rename. 0 or -1.
int RewriteLines(const char *path, const std::function<bool(std::string &line)> &change) {
  if (access(path, F_OK) != 0 && errno == ENOENT) return 0;
  VLIBIRewriteRequest request;
  request.path = path;
  int result = VLIBIRewriteFile(request, [&change](std::FILE *input, VLIBIRewriteOutput &output) {
    int changed = 0;
    char *line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while (changed >= 0 && (length = getline(&line, &capacity, input)) > 0) {
      std::string text(line, static_cast<size_t>(length));
      bool ended = text.back() == '\n';
      if (ended) text.pop_back();
      if (change(text)) ++changed;
      if (!output.write(text) || (ended && !output.write("\n"))) changed = -1;
    }
    free(line);
    if (changed >= 0 && std::ferror(input)) {
      VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
      changed = -1;
    }
    return changed;
  });
  if (result >= 0) return 0;
  syslog(LOG_ERR, "%s:%d %s cannot be rewritten. velterr=0x%04X", kSource, __LINE__, path, VLIBErrGet());
  return -1;
}

// The line's ":" fields.
std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    size_t colon = line.find(':', start);
    fields.push_back(line.substr(start, colon - start));
    if (colon == std::string::npos) return fields;
    start = colon + 1;
  }
}

std::string Join(const std::vector<std::string> &fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i > 0 ? ":" : "") + fields[i];
  return line;
}

// A line of an account file whose first field is the old name takes the new
// one (and, in "/etc/passwd", the home named after it).
int RenameFirstFields(const char *path, const AccountRename &rename, size_t homeField = 0) {
  std::string oldHome = std::string(VELT_HOMES_FOLDER) + "/" + rename.oldName;
  return RewriteLines(path, [&](std::string &line) {
    if (line.compare(0, rename.oldName.size() + 1, rename.oldName + ":") != 0) return false;
    std::vector<std::string> fields = Fields(line);
    fields[0] = rename.newName;
    if (homeField > 0 && fields.size() > homeField && fields[homeField] == oldHome)
      fields[homeField] = std::string(VELT_HOMES_FOLDER) + "/" + rename.newName;
    line = Join(fields);
    return true;
  });
}

// A comma list through renameList (1 when it renamed, 0 when not, -1).
using ListRename = std::function<int(const char *list, char **renamed)>;

bool RenameList(std::string &list, const ListRename &renameList) {
  char *renamed = nullptr;
  if (renameList(list.c_str(), &renamed) != 1) return false;
  list = renamed;
  free(renamed);
  return true;
}

// The member lists of the groups a user rename reaches (not the system
// groups, whose members follow their own rules).
int RenameMembers(const ListRename &renameList) {
  return RewriteLines(VELT_GROUP_FILE, [&](std::string &line) {
    std::vector<std::string> fields = Fields(line);
    if (line.empty() || line[0] == '#' || fields.size() != 4 || atoi(fields[2].c_str()) < VELT_GROUP_GID_FIRST ||
        !RenameList(fields[3], renameList))
      return false;
    line = Join(fields);
    return true;
  });
}

// The user lists of the share sections of the Samba configuration.
int RenameInShareLists(const ListRename &renameList) {
  bool inShare = false;
  return RewriteLines(VELT_SMB_CONF_FILE, [&](std::string &line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    if (line[start] == '[') {
      char name[VELT_SHARE_KEY_MAX];
      inShare =
          VELTShareParseSectionName(line.c_str() + start, name, sizeof name) == 0 && VELTShareSectionTypeGet(name) == 0;
      return false;
    }
    size_t equals = line.find('=');
    if (!inShare || equals == std::string::npos) return false;
    std::string key = line.substr(start, equals - start);
    key.erase(key.find_last_not_of(" \t") + 1);
    if (key != "invalid users" && key != "valid users" && key != "read list" && key != "write list") return false;
    size_t valueStart = line.find_first_not_of(" \t", equals + 1);
    std::string value = valueStart == std::string::npos ? "" : line.substr(valueStart);
    if (!RenameList(value, renameList)) return false;
    line = line.substr(0, equals + 1) + value;
    return true;
  });
}

// The chroot list, when it still holds the old name.
int RenameInChrootList(const AccountRename &rename) {
  VLIBSZLIST *listed = PslVLIBSzListAlloc(1024), *oldNames = PslVLIBSzListAlloc(512),
             *newNames = PslVLIBSzListAlloc(512);
  int result = listed != nullptr && oldNames != nullptr && newNames != nullptr && VELTFTPEnumChrootUser(&listed) >= 0 &&
                       VLIBSzListPush(&oldNames, rename.oldName.c_str()) >= 0 &&
                       VLIBSzListPush(&newNames, rename.newName.c_str()) >= 0
                   ? 0
                   : -1;
  if (result == 0 && VLIBSzListCaseFind(listed, rename.oldName.c_str()) >= 0 &&
      VLIBSzListFind(listed, rename.newName.c_str()) < 0)
    result = FtpIRenameChrootUsers(oldNames, newNames);
  VLIBSzListFree(listed);
  VLIBSzListFree(oldNames);
  VLIBSzListFree(newNames);
  if (result != 0)
    syslog(LOG_ERR, "%s:%d the chroot list cannot be renamed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  return result;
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

int CompleteUserRename(const AccountRename &rename) {
  char oldKey[VELT_USER_KEY_MAX];
  int keyLength = VLIBUnicodeUTF8StrUpper(rename.oldName.c_str(), oldKey, sizeof oldKey);
  VLIBSZHASH *renames = VLIBSzHashAlloc(512);
  if (keyLength < 0 || keyLength >= VELT_USER_KEY_MAX || renames == nullptr ||
      VLIBSzHashSetValue(&renames, oldKey, rename.newName.c_str()) < 0) {
    VLIBSzHashFree(renames);
    return -1;
  }
  ListRename renameList = [renames](const char *list, char **renamed) {
    int size = 0;
    int result = VELTUserModifyListConfig(list, renamed, &size, renames);
    if (result != 1) *renamed = nullptr;
    return result;
  };
  int result = RenameFirstFields(VELT_PASSWD_FILE, rename, 5) != 0 ||
                       RenameFirstFields(VELT_SHADOW_FILE, rename) != 0 ||
                       RenameFirstFields(VELT_USER_CONF_FILE, rename) != 0 ||
                       RenameFirstFields(VELT_SMBPASSWD_FILE, rename) != 0 || RenameMembers(renameList) != 0 ||
                       RenameInShareLists(renameList) != 0 || RenameInChrootList(rename) != 0
                   ? -1
                   : 0;
  VLIBSzHashFree(renames);
  if (result == 0) MoveHomeAndBackupAccount(rename);
  return result;
}

int CompleteGroupRename(const AccountRename &rename) {
  ListRename renameList = [&rename](const char *list, char **renamed) {
    int result = ReplaceGrpInString(list, renamed, rename.oldName.c_str(), rename.newName.c_str());
    if (result != 1) *renamed = nullptr;
    return result;
  };
  return RenameFirstFields(VELT_GROUP_FILE, rename) != 0 || RenameFirstFields(VELT_GROUP_DESC_FILE, rename) != 0 ||
                 RenameInShareLists(renameList) != 0
             ? -1
             : 0;
}

}  // namespace

int AccountRenameComplete() {
  std::vector<AccountRename> renames;
  if (AccountRenameRecordRead(&renames) != 0) return -1;
  if (renames.empty()) return 0;
  for (const AccountRename &rename : renames) {
    int completed = rename.kind == AccountRenameKind::kUser ? CompleteUserRename(rename) : CompleteGroupRename(rename);
    if (completed != 0) {
      syslog(LOG_ERR, "%s:%d the rename of [%s] to [%s] cannot be completed. velterr=0x%04X", kSource, __LINE__,
             rename.oldName.c_str(), rename.newName.c_str(), VLIBErrGet());
      return -1;
    }
  }
  return AccountRenameRecordRemove();
}

AccountChangeScope::AccountChangeScope() {
  if (depth++ == 0) completion_ = AccountRenameComplete();
}

AccountChangeScope::~AccountChangeScope() { --depth; }
