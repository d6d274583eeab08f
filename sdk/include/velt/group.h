// The group store: a cache of "/etc/group" and "/etc/group_desc" in three
// record-store files under "/tmp", built from the files, rebuilt when they
// change behind its back and dumped back to them; the group record; the
// valid-user lists that turn typed account names into the stored comma text;
// and the public group operations. Failures return -1 (or NULL) with a code
// of vlib/error.h. Keys passed in are upper-cased already; key lengths do not
// count the NUL.
#pragma once

#include <grp.h>

#include "velt/bdb.h"

struct VLIBSZHASH;
struct VLIBSZLIST;
struct VELTUSERDB;

// One group: the header, the NULL-terminated member array, then the name and
// the member strings, each with its NUL. Freed with VELTGroupFree.
struct VELTGROUP {
  char *szName;
  int gid;  // -1 for a domain group
  char **ppszMember;
  int type;     // VELT_GROUP_LOCAL or VELT_GROUP_DOMAIN
  int cbAlloc;  // size of the block, so that it can be reused
};

enum : int {
  VELT_GROUP_LOCAL = 1,
  VELT_GROUP_DOMAIN = 2,  // the name holds "\"
  VELT_GROUP_GID_USERS = 100,
  VELT_GROUP_GID_SMMSP = 25,
  VELT_GROUP_GID_FIRST = 65536,  // below: system groups
  VELT_GROUP_GID_LAST = 95536,
  VELT_GROUP_NAME_MAX_CHARACTERS = 15,
  VELT_GROUP_KEY_MAX = 129,       // an upper-cased group name with its NUL
  VELT_VALID_USER_KEY_MAX = 493,  // an upper-cased list entry with its NUL
};

// The three stores of one prefix.
struct VELTGROUPDB {
  VELTBDB *pGRPName;  // name -> "name:x:gid:members"; domain groups "%s:x:-1:"
  VELTBDB *pGRPGID;   // gid "%06d" -> upper-cased name (duplicates)
  VELTBDB *pGRPDesc;  // name -> "name:description"
};

inline constexpr const char *VELT_GROUP_DB_PREFIX = "/tmp/.db.group";
inline constexpr const char *VELT_GROUP_FILE = "/etc/group";
inline constexpr const char *VELT_GROUP_DESC_FILE = "/etc/group_desc";
inline constexpr const char *VELT_GROUP_TMP_FILE = "/etc/group_tmp";
inline constexpr const char *VELT_GROUP_DESC_TMP_FILE = "/etc/group_desc.tmp";
inline constexpr const char *VELT_DOMAIN_GROUP_FILE = "/usr/velt/etc/private/domain_group";

// The default store, opened, checked and rebuilt when needed; NULL when no
// complete store could be had.
VELTGROUPDB *VELTGroupDBOpen();
// Opens the three files of a prefix (building a complete store first when
// one is missing, incomplete or unsafe): 1 after a build, 0 when opened as
// they were, -1. The old *handle is closed on success.
int VELTGroupDBOpenFile(VELTGROUPDB **handle, const char *prefix);
void VELTGroupDBClose(VELTGROUPDB *handle);
// 1 when the store was reopened or rebuilt, 0 when unchanged, -1.
int VELTGroupDBCheckAndRebuild(VELTGROUPDB **handle);
// Builds a fresh store and moves it over the default one; 0 or -1.
int VELTGroupDBRebuild();
// Fills the three stores from the text files; 0 or -1.
int VELTGroupDBBuild(VELTGROUPDB *handle);
// Loads the groups of the appliance's Windows domain; 0 also when none.
int GroupDBDomainBuild(VELTBDB *names);
// Records the text files' times (and identities) in the stores.
int GroupDbConfSyncTimeSet(VELTGROUPDB *handle);
// 1 when the group is stored (its stored spelling copied into buffer when
// given), else 0.
int VELTGroupDBCheckExists(VELTGROUPDB *handle, const char *key, int keyLength, char *buffer, int bufferSize);
// Writes one local group, renaming it from oldKey when given; 0 or -1. The
// name must pass VELTGroupNameIsValid, unless it is byte for byte the name
// of the group stored under oldKey, as an older build may have given it.
int VELTGroupDBSet(VELTGROUPDB *handle, const char *oldKey, int oldKeyLength, VELTGROUP *group);
// Deletes a local group with its own id and description records; 0 or -1.
int VELTGroupDBDelete(VELTGROUPDB *handle, const char *key, int keyLength);
// The next free gid from "#CURRENT_GID" on, or -1 (0x1900 when none).
int VELTGroupGetFreeGid(VELTGROUPDB *handle);
// Type mask bits of VELTGroupDBGetByCursor.
enum : int { VELT_GROUP_MASK_LOCAL = 0x1, VELT_GROUP_MASK_DOMAIN = 0x2 };
// The next group of the mask's kinds into the caller's reusable record; -1
// with 0xB500 at the end.
int VELTGroupDBGetByCursor(VELTGROUPDB *handle, VELTGROUP **group, int typeMask, int includeSystem);
// Rewrites "/etc/group" and "/etc/group_desc" from a complete store.
int VELTGroupDBDump(VELTGROUPDB *handle);
// Copies every non-meta record into the hash; -1 when there was none.
int GroupDBToHash(VELTBDB *store, VLIBSZHASH **hash);
int GROUPIRenameTempFiles();
int GROUPIRemoveTempFiles();

// Records from and to the group text "name:password:gid:members".
int VELTGroupDBUnpack(const char *text, VELTGROUP **group);
int VELTGroupAlloc2(VELTGROUP **group, const char *name, int gid, const char *const *members);
VELTGROUP *VELTGroupAlloc(const char *text);
void VELTGroupFree(VELTGROUP *group);
// The system's view of a record: names point into the record.
int VELTGroupToUnixGroup(VELTGROUP *group, struct group *unixGroup);
// The group text (members validated) into a growable buffer; its length
// with the NUL.
int VELTGroupDBPackFromUnix(struct group *unixGroup, char **buffer, int *size);
// 1 when name may be given to a group, new or by a rename: the character
// rule of names and no run of blanks, which Samba would read as one blank.
int VELTGroupNameIsValid(const char *name);
// Appends the group's members to the list ("users": every local user).
int VELTGroupListMember(const char *name, VLIBSZLIST **list);

// Valid-user lists: the typed names that exist, in their stored spelling,
// joined by "," into a growable buffer; "nobody" and repeats dropped.
int VELTUserGetValidUserList(const char *const *names, char **buffer, int *size);
int VELTUserGetValidUserList2(const char *text, char **buffer, int *size, VELTGROUPDB *groups, VELTUSERDB *users);
int UserGetValidUserListInternal(const char *const *names, char **buffer, int *size, VELTGROUPDB *groups,
                                 VELTUSERDB *users);

// The public group operations, under the group locks.
int VELTGroupGet(const char *name, VELTGROUP **group);
int VELTGroupSet(const char *oldName, VELTGROUP *group);
// Renames the entry "@old" of a comma list to "@new": 1 with a new text in
// *out, 0 when absent (*out is text), -1.
int ReplaceGrpInString(const char *text, char **out, const char *oldName, const char *newName);
// The members of "smmsp": add newName, rename oldName or remove it.
enum : int { VELT_SMMSP_ADD = 1, VELT_SMMSP_RENAME = 2, VELT_SMMSP_REMOVE = 3 };
int VELTSmmspGroupSet(const char *oldName, const char *newName, int operation);
