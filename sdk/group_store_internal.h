// Steps shared by the group-store functions: the three store files, keys,
// and the parsing of single lines of the group files (lines, not files, so
// that they can be checked on their own).
#pragma once

#include <string>
#include <vector>

#include "velt/group.h"

struct GroupStoreFile {
  const char *suffix;
  VELTBDB *VELTGROUPDB::*member;
  int duplicates;
  const char *textFile;  // the file whose sync stamp the store keeps
};
// In the order every open and check walks them.
inline constexpr GroupStoreFile kGroupStoreFiles[3] = {
    {".name.0957", &VELTGROUPDB::pGRPName, 0, VELT_GROUP_FILE},
    {".id.0957", &VELTGROUPDB::pGRPGID, 1, VELT_GROUP_FILE},
    {".desc.0957", &VELTGROUPDB::pGRPDesc, 0, VELT_GROUP_DESC_FILE},
};
inline constexpr int kGroupStoreSmallestFile = 2 * VELT_BDB_PAGE_SIZE;
inline constexpr const char *kGroupRebuildLock = "lock_db_group_rebuild";
inline constexpr const char *kGroupIndexTag = "_@GID__INDEX@_";
inline constexpr int kGroupRebuildLockSeconds = 30;
inline constexpr int kGroupLockSeconds = 5;

// Whether a group name may be held in the store: the character rule of
// group names (AccountNameRuleCheck). A name given anew must pass
// VELTGroupNameIsValid, which also refuses a run of blanks; a group stored
// with such a name before keeps it, so that it can still be changed and
// renamed away.
int GroupNameIsStorable(const char *name);

// The upper-cased name into key (VELT_GROUP_KEY_MAX bytes): its length, or
// -1 (0x1600 when it does not fit).
int GroupKeyFromName(const char *name, char *key);

// The pieces of text between separators (empty pieces kept).
std::vector<std::string> GroupSplit(const char *text, char separator);
// A group line of "/etc/group": 1 with the name, gid and member text, 0 for
// a line to skip (comment, fewer than three ":"), -1 with 0x4000 for a gid
// field that is not a number.
int GroupLineParse(const char *line, std::string *name, int *gid, std::string *members);
// The index line of "/etc/group": 0 when the line is none, 1 with the number
// when it is complete ("$" behind the number), 2 with the number when not.
int GroupIndexLineParse(const char *line, int *number);

// Valid-user lists with the domain questions answered by the caller: a
// rebuild that checks every group line or share list asks them once, not
// once a list. on: the appliance is a domain member with Samba running
// (only then are "DOMAIN\name" entries kept); groupsStale, usersStale: the
// store's list of domain accounts is stale, so such entries are kept as
// typed (asked only when on).
// renaming: the keys of the names a rename under way gives or takes away
// (see AccountRenameRecordKeys), kept although unknown: until the rename is
// done the account files know only one name of each pair.
struct UserValidListDomain {
  bool on = false;
  bool groupsStale = false;
  bool usersStale = false;
  std::vector<std::string> renaming;
};
UserValidListDomain UserValidListDomainAsk(VELTGROUPDB *groups, VELTUSERDB *users);
// As UserGetValidUserListInternal and VELTUserGetValidUserList2.
int UserValidListFilter(const char *const *names, char **buffer, int *size, VELTGROUPDB *groups, VELTUSERDB *users,
                        const UserValidListDomain &domain);
int UserValidListFromText(const char *text, char **buffer, int *size, VELTGROUPDB *groups, VELTUSERDB *users,
                          const UserValidListDomain &domain);

// Member lists checked as VELTUserGetValidUserList checks them, one after
// another against the default user store: the store is opened at the first
// list and kept open, and the domain questions are asked then, once. A user
// rename that stores a thousand groups opens the store once, not once a
// group; it holds the account locks, so no user comes or goes meanwhile.
class UserValidListChecker {
 public:
  UserValidListChecker() = default;
  ~UserValidListChecker();
  UserValidListChecker(const UserValidListChecker &) = delete;
  UserValidListChecker &operator=(const UserValidListChecker &) = delete;
  // As VELTUserGetValidUserList.
  int Check(const char *const *names, char **buffer, int *size);

 private:
  VELTUSERDB *users_ = nullptr;
  UserValidListDomain domain_;
};
// VELTGroupDBPackFromUnix and VELTGroupDBSet with the members checked by
// the caller's checker.
int GroupDBPackFromUnixWith(struct group *unixGroup, char **buffer, int *size, UserValidListChecker &memberCheck);
int GroupDBSetWith(VELTGROUPDB *handle, const char *oldKey, int oldKeyLength, VELTGROUP *group,
                   UserValidListChecker &memberCheck);

// Opens the three files of prefix as they are into a new handle; -1 when
// one cannot be opened.
int GroupStoreOpenExisting(const char *prefix, VELTGROUPDB **handle);
// Whether every file is safe, carries its completion mark and holds no
// unfinished change.
bool GroupStoreIsUsable(VELTGROUPDB *handle);
bool GroupStoreIsComplete(VELTGROUPDB *handle);
bool GroupStoreIsWritable(const char *prefix);
// Under the rebuild lock: unless recheck finds the live store fresh, builds
// a store under a private prefix, moves it over the live one and marks the
// old files deprecated. 0 or -1.
int GroupStoreRebuild(const char *prefix, bool recheck);
// 0 fresh, 1 rebuild, 2 reopen, -1 error.
int GroupStoreDecide(VELTGROUPDB *handle, const char *prefix);
// Removes the completion marks of a store whose change failed half-way, so
// that it is rebuilt from the text files, never dumped.
void GroupStoreMarkIncomplete(VELTGROUPDB *handle);
int GroupStoreSyncAll(VELTGROUPDB *handle);
// The largest gid key of the id store (meta keys skipped), or -1.
int GroupLargestGid(VELTGROUPDB *handle);
