/*
 * Adds the postfix, maildrop and dovecot groups and the postfix and dovecot users to the system
 * account files. Each line is added only when its account does not exist yet. Groups go in first,
 * then the passwd and shadow lines of the users. The first add that fails is logged and stops the
 * rest.
 */
#include <syslog.h>

#include <iterator>

#include "account_lookup.h"
#include "config_steps.h"
#include "vlib/file.h"

namespace {

struct AccountLine {
  const char *name;
  const char *file;
  const char *line;
};

// Groups first, then each user's passwd and shadow lines.
constexpr AccountLine kGroups[] = {
    {"postfix", "/etc/group", "postfix:x:125:postfix"},
    {"maildrop", "/etc/group", "maildrop:x:126:"},
    {"dovecot", "/etc/group", "dovecot:x:143:dovecot"},
};
constexpr AccountLine kUsers[] = {
    {"postfix", "/etc/passwd", "postfix:x:125:125:Postfix User:/nonexist:/sbin/nologin"},
    {"postfix", "/etc/shadow", "postfix:*:10933:0:99999:7:::"},
    {"dovecot", "/etc/passwd", "dovecot:x:143:143:Dovecot User:/nonexist:/sbin/nologin"},
    {"dovecot", "/etc/shadow", "dovecot:*:10933:0:99999:7:::"},
};

// Succeeds only when VLIBFileAddLine reports a positive count. Zero or a negative result is logged
// as a failure, and the caller then returns.
bool Add(const AccountLine &account) {
  if (VLIBFileAddLine(account.file, nullptr, account.line, 0) > 0) return true;
  syslog(LOG_ERR, "%s:%d Failed to VLIBFileAddLine in to %s.", "updater", __LINE__, account.file);
  syslog(LOG_ERR, "%s(%d) Create postery users failed.", "updater", __LINE__);
  return false;
}

}  // namespace

void UPDTAddMailServiceAccounts(void) {
  for (const AccountLine &group : kGroups)
    if (!UPDTGroupExists(group.name) && !Add(group)) return;
  // Whether a user exists is decided before its first line is added.
  bool missing[std::size(kUsers)];
  // Every check runs before any write, so no add in the next loop can change the answer for a
  // later line of the same user.
  for (size_t i = 0; i < std::size(kUsers); ++i) missing[i] = !UPDTUserExists(kUsers[i].name);
  for (size_t i = 0; i < std::size(kUsers); ++i)
    if (missing[i] && !Add(kUsers[i])) return;
}
