#include "account_rename_lists.h"

#include <strings.h>
#include <syslog.h>

#include <map>
#include <set>
#include <string>

#include "account_rename_files.h"
#include "ftp_internal.h"
#include "share_internal.h"
#include "velt/account.h"
#include "velt/ftp.h"
#include "velt/group.h"
#include "velt/rsync.h"
#include "velt/share.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/szlist.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Entries compare as the stores compare names: upper-cased.
std::string Key(const std::string &entry) {
  char key[VELT_VALID_USER_KEY_MAX];
  int length = VLIBUnicodeUTF8StrUpper(entry.c_str(), key, sizeof key);
  return length < 0 || length >= static_cast<int>(sizeof key) ? entry : std::string(key, static_cast<size_t>(length));
}

// The renames of one kind as list entries: a group is written "@name".
class EntryRenames {
 public:
  EntryRenames(const std::vector<AccountRename> &renames, AccountRenameKind kind) {
    std::string prefix = kind == AccountRenameKind::kGroup ? "@" : "";
    for (const AccountRename &rename : renames)
      if (rename.kind == kind) byOldKey_[Key(prefix + rename.oldName)] = prefix + rename.newName;
  }
  bool empty() const { return byOldKey_.empty(); }
  // The entry's new name, or null when it is not renamed.
  const std::string *Renamed(const std::string &entry) const {
    auto found = byOldKey_.find(Key(entry));
    return found == byOldKey_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, std::string> byOldKey_;
};

// The entries of a plain comma list: a member list of "/etc/group", or a
// list as the share store keeps it.
std::vector<std::string> CommaEntries(const std::string &list) {
  std::vector<std::string> entries;
  for (size_t start = 0; start <= list.size();) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string entry = list.substr(start, comma - start);
    size_t first = entry.find_first_not_of(" \t"), last = entry.find_last_not_of(" \t");
    if (first != std::string::npos) entries.push_back(entry.substr(first, last - first + 1));
    start = comma + 1;
  }
  return entries;
}

std::string CommaJoined(const std::vector<std::string> &entries) {
  std::string list;
  for (const std::string &entry : entries) list += (list.empty() ? "" : ",") + entry;
  return list;
}

// Each renamed entry's new name beside it; true when one was added.
bool AddBeside(std::vector<std::string> &entries, const EntryRenames &renames) {
  std::set<std::string> present(entries.begin(), entries.end());
  size_t listed = entries.size();
  for (size_t i = 0; i < listed; ++i) {
    const std::string *renamed = renames.Renamed(entries[i]);
    if (renamed != nullptr && present.insert(*renamed).second) entries.push_back(*renamed);
  }
  return entries.size() > listed;
}

// Every renamed entry under its new name; a name a rename gives is kept
// once (the first pass wrote it beside the old one). True when the list
// changed.
bool RenameEntries(std::vector<std::string> &entries, const EntryRenames &renames) {
  std::set<std::string> given;
  for (const std::string &entry : entries) {
    const std::string *renamed = renames.Renamed(entry);
    if (renamed != nullptr) given.insert(Key(*renamed));
  }
  if (given.empty()) return false;
  std::vector<std::string> kept;
  std::set<std::string> met;
  for (const std::string &entry : entries) {
    const std::string *renamed = renames.Renamed(entry);
    const std::string &name = renamed != nullptr ? *renamed : entry;
    std::string key = Key(name);
    if (given.count(key) == 0 || met.insert(key).second) kept.push_back(name);
  }
  // A rename in letter case alone finds its own new name.
  if (kept == entries) return false;
  entries = kept;
  return true;
}

using ListEdit = bool (*)(std::vector<std::string> &entries, const EntryRenames &renames);

// The lists of the share sections of the Samba configuration: "invalid
// users" alone, or every list of names.
int EditShareLists(ListEdit edit, const EntryRenames &renames, bool invalidUsersOnly) {
  bool inShare = false;
  return AccountRenameRewriteLines(VELT_SMB_CONF_FILE, [&](std::string &line) {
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
    if (!ShareKeyIsNameList(key) || (invalidUsersOnly && key != "invalid users")) return false;
    size_t valueStart = line.find_first_not_of(" \t", equals + 1);
    std::vector<std::string> entries =
        ShareNameListRead(valueStart == std::string::npos ? "" : line.substr(valueStart));
    if (!edit(entries, renames)) return false;
    line = line.substr(0, valueStart == std::string::npos ? line.size() : valueStart) + ShareNameListWrite(entries);
    return true;
  });
}

// The member lists of the groups, each with the user renames it follows.
int EditMembers(ListEdit edit, const std::vector<AccountRename> &renames) {
  return AccountRenameRewriteLines(VELT_GROUP_FILE, [&](std::string &line) {
    std::vector<std::string> fields = AccountRenameFields(line);
    if (line.empty() || line[0] == '#' || fields.size() != 4) return false;
    std::vector<AccountRename> followed;
    for (const AccountRename &rename : renames)
      if (GroupMemberFollowsRename(fields[0].c_str(), rename.oldName.c_str())) followed.push_back(rename);
    std::vector<std::string> members = CommaEntries(fields[3]);
    if (!edit(members, EntryRenames(followed, AccountRenameKind::kUser))) return false;
    fields[3] = CommaJoined(members);
    line = AccountRenameJoin(fields);
    return true;
  });
}

// Renames users in the chroot list: with keepOld the new names of listed
// users are added, else the old names go too, in one rewrite each.
int EditChrootList(const std::vector<AccountRename> &renames, bool keepOld) {
  VLIBSZLIST *listed = PslVLIBSzListAlloc(1024), *oldNames = PslVLIBSzListAlloc(512),
             *newNames = PslVLIBSzListAlloc(512);
  int result =
      listed != nullptr && oldNames != nullptr && newNames != nullptr && VELTFTPEnumChrootUser(&listed) >= 0 ? 0 : -1;
  for (const AccountRename &rename : renames) {
    if (result != 0 || rename.kind != AccountRenameKind::kUser ||
        VLIBSzListCaseFind(listed, rename.oldName.c_str()) < 0 ||
        (keepOld && VLIBSzListFind(listed, rename.newName.c_str()) >= 0))
      continue;
    if ((!keepOld && VLIBSzListPush(&oldNames, rename.oldName.c_str()) < 0) ||
        VLIBSzListPush(&newNames, rename.newName.c_str()) < 0)
      result = -1;
  }
  if (result == 0 && newNames->count > 0) result = FtpIRenameChrootUsers(oldNames, newNames);
  VLIBSzListFree(listed);
  VLIBSzListFree(oldNames);
  VLIBSzListFree(newNames);
  if (result != 0)
    syslog(LOG_ERR, "%s:%d the chroot list cannot be renamed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  return result;
}

int EditLists(const std::vector<AccountRename> &renames, ListEdit edit, bool addFirst) {
  EntryRenames users(renames, AccountRenameKind::kUser), groups(renames, AccountRenameKind::kGroup);
  for (const EntryRenames *kind : {&users, &groups})
    if (!kind->empty() && EditShareLists(edit, *kind, addFirst) != 0) return -1;
  if (users.empty()) return 0;
  return EditMembers(edit, renames) != 0 || EditChrootList(renames, addFirst) != 0 ? -1 : 0;
}

}  // namespace

bool GroupMemberFollowsRename(const char *group, const char *oldName) {
  if (strcasecmp(group, "users") == 0) return false;
  return strcasecmp(group, "smmsp") != 0 || NetBackupIsReservedName(oldName) != 1;
}

int AccountRenameAddFirst(const std::vector<AccountRename> &renames) { return EditLists(renames, AddBeside, true); }

int AccountRenameFinishLists(const std::vector<AccountRename> &renames) {
  return EditLists(renames, RenameEntries, false);
}

std::string AccountRenameDenyList(const std::string &list, const std::vector<AccountRename> &renames) {
  std::vector<std::string> denied = CommaEntries(list);
  bool added = false;
  for (AccountRenameKind kind : {AccountRenameKind::kUser, AccountRenameKind::kGroup}) {
    EntryRenames entries(renames, kind);
    added = (!entries.empty() && AddBeside(denied, entries)) || added;
  }
  return added ? CommaJoined(denied) : list;
}
