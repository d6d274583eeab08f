// Realistic user files of an appliance, generated: system users, admin,
// guest, many users with non-ASCII names (some with inner blanks, some
// sharing a uid) and the users of a Windows domain. Every account's
// password is PasswordOf(name), so tests can check hashes against it.
#pragma once

#include <string>
#include <vector>

namespace userfixture {

struct Account {
  std::string name;
  int uid;
  int gid;
  std::string desc;  // as written in "/etc/passwd" (colons escaped)
  std::string home, shell;
  std::string hash;                          // MD5-crypt
  int lastChange, minimum, maximum, expire;  // expire -1: none
  int privilege;
  std::string mail;
  bool hasSettings, hasSamba;
  std::string lm, nt;  // 32 hexadecimal digits each
  unsigned changeTime;
};

struct Files {
  std::vector<Account> accounts;  // in uid order, names sharing a uid in file order
  std::vector<std::string> domainUsers;
  int currentUid;
  // The four user files, the domain user list and the settings they read.
  std::string passwd, shadow, settings, smbpasswd, domainUserList, smbConf, veltinfo;
};

std::string PasswordOf(const std::string &name);
// localUsers users behind admin and guest; every seventh shares the uid of
// the one before it. Hashes are real MD5-crypt hashes when realHashes is set
// (slow for many users), else a fixed hash of the password "fixture".
Files Generate(int localUsers, int domainUsers, bool realHashes);
// The four files as the store's dump writes them for these accounts.
std::string PasswdText(const std::vector<Account> &accounts);
std::string ShadowText(const std::vector<Account> &accounts);
std::string SettingsText(const std::vector<Account> &accounts, int currentUid);
std::string SmbpasswdText(const std::vector<Account> &accounts);

}  // namespace userfixture
