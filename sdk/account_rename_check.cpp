#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "account_id_rule.h"
#include "account_rename_files.h"
#include "account_rename_record.h"
#include "group_store_internal.h"
#include "user_store_internal.h"
#include "velt/group.h"
#include "velt/user.h"
#include "vlib/unicode.h"

namespace {

struct Account {
  std::string name;
  long id;
};

std::string Key(const std::string &name) {
  char key[VELT_VALID_USER_KEY_MAX];
  int length = VLIBUnicodeUTF8StrUpper(name.c_str(), key, sizeof key);
  return length < 0 || length >= static_cast<int>(sizeof key) ? name : std::string(key, static_cast<size_t>(length));
}

// The accounts of "/etc/passwd" or "/etc/group": name and id of each line.
std::vector<Account> ReadAccounts(const char *path) {
  std::vector<Account> accounts;
  std::FILE *file = std::fopen(path, "re");
  if (file == nullptr) return accounts;
  char *line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, file)) > 0) {
    std::string text(line, static_cast<size_t>(length));
    if (text.back() == '\n') text.pop_back();
    std::vector<std::string> fields = AccountRenameFields(text);
    if (text.empty() || text[0] == '#' || fields.size() < 3) continue;
    accounts.push_back({fields[0], strtol(fields[2].c_str(), nullptr, 10)});
  }
  free(line);
  std::fclose(file);
  return accounts;
}

// The names a completion carries are stored or recorded ones, so they are
// judged by the rule of names the stores take: a name with a run of blanks
// that an older build gave is carried too.
struct KindRules {
  int (*nameIsStorable)(const char *name);
  bool (*idIsSystem)(long id);
};

KindRules RulesOf(AccountRenameKind kind) {
  if (kind == AccountRenameKind::kUser) return {UserNameIsStorable, UserIdIsSystem};
  return {GroupNameIsStorable, GroupIdIsSystem};
}

// Why the rename may not be carried out, or "" when it may.
std::string Refusal(const AccountRename &rename, const std::vector<AccountRename> &renames,
                    const std::vector<Account> &accounts) {
  KindRules rules = RulesOf(rename.kind);
  if (!AccountRenameOldNameIsValid(rename.kind, rename.oldName) || rules.nameIsStorable(rename.newName.c_str()) != 1)
    return "not a valid name";
  std::string oldKey = Key(rename.oldName), newKey = Key(rename.newName);
  for (const AccountRename &other : renames) {
    if (&other == &rename || other.kind != rename.kind) continue;
    std::string otherOld = Key(other.oldName), otherNew = Key(other.newName);
    if (otherOld == oldKey || otherOld == newKey || otherNew == oldKey || otherNew == newKey)
      return "a name another rename of the record gives or takes";
  }
  const Account *old = nullptr, *renamed = nullptr;
  bool newKeyTaken = false;
  for (const Account &account : accounts) {
    if (account.name == rename.oldName) old = &account;
    if (account.name == rename.newName) renamed = &account;
    newKeyTaken = newKeyTaken || (Key(account.name) == newKey && account.name != rename.oldName);
  }
  // Not done: the new name is free, or the old name's own in other letters;
  // done: only the new name is left.
  const Account *account = old != nullptr ? (newKeyTaken ? nullptr : old) : renamed;
  if (account == nullptr) return old != nullptr ? "the new name is another account's" : "no account of either name";
  if (rules.idIsSystem(rename.id.value_or(account->id))) return "a system account";
  return "";
}

}  // namespace

bool AccountRenameOldNameIsValid(AccountRenameKind kind, const std::string &name) {
  if (RulesOf(kind).nameIsStorable(name.c_str()) == 1) return true;
  size_t keyMax = kind == AccountRenameKind::kUser ? size_t{VELT_USER_KEY_MAX} : size_t{VELT_GROUP_KEY_MAX};
  if (name.empty() || name.size() >= keyMax || name[0] == '#' || (kind == AccountRenameKind::kUser && name[0] == '@'))
    return false;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || strchr(":,\\", byte) != nullptr) return false;
  }
  return true;
}

std::vector<AccountRename> AccountRenameCheck(const std::vector<AccountRename> &renames,
                                              std::vector<std::string> *refused) {
  std::vector<AccountRename> passed;
  std::vector<Account> users = ReadAccounts(VELT_PASSWD_FILE), groups = ReadAccounts(VELT_GROUP_FILE);
  for (const AccountRename &rename : renames) {
    std::string why = Refusal(rename, renames, rename.kind == AccountRenameKind::kUser ? users : groups);
    if (why.empty())
      passed.push_back(rename);
    else
      refused->push_back(AccountRenameLogText(AccountRenameRecordLine(rename)) + " (" + why + ")");
  }
  return passed;
}
