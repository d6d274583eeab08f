// The lists of names a rename reaches, in two passes. A list that denies or
// confines (a share's "invalid users", the member lists of the appliance's
// groups, whose members a denied group denies, and the FTP chroot list)
// must name an account under the name the account files give it at every
// moment of a rename, also when the rename is killed and nothing of ours
// runs again for days: Samba, login and the FTP server read the files
// themselves. So the first pass writes each new name beside the old one
// before the account files change, and the second, once they did, renames
// the entries of every list (the allow lists too) and so drops the old
// names. An allow list may lag: a user briefly without a right is safe.
// The share lists are read and written as Samba reads them, a name with a
// blank quoted (ShareNameListRead); the member lists of "/etc/group" are
// plain comma lists.
//
// Both passes leave a list that already carries them as it is, so they may
// run again over any mix of done and undone files: a new name of the
// renames is never an old name of another (see AccountRenameCheck).
#pragma once

#include <string>
#include <vector>

#include "account_rename_record.h"

// The first pass; 0 or -1 (the account files must not change then).
int AccountRenameAddFirst(const std::vector<AccountRename> &renames);
// The second pass; 0 or -1.
int AccountRenameFinishLists(const std::vector<AccountRename> &renames);

// Whether the member list of group follows the rename of the user oldName,
// whatever the group's gid: a name left behind would keep a denial or a
// right that the next account of that name inherits. "users" holds every
// user by its gid, not by a list, and in "smmsp" the backup accounts
// ("root", "admin", "rsync") come and go with the backup-account step.
bool GroupMemberFollowsRename(const char *group, const char *oldName);

// A list that denies with the new names of renames beside the old: for the
// share dump, which writes the lists of a store that need not hold them.
std::string AccountRenameDenyList(const std::string &list, const std::vector<AccountRename> &renames);
