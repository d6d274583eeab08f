/*
 * Applies user renames to group membership. Groups are walked once by cursor, and each member's
 * upper-cased name is looked up in the rename map. A group with a renamed member is rebuilt as a
 * new record. The rebuilt records are stored only after the walk, checked through one user
 * checker, and dumped to the files when any was stored.
 */
#include <syslog.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "account_rename_lists.h"
#include "group_store_internal.h"
#include "velt/account.h"
#include "velt/group.h"
#include "vlib/error.h"
#include "vlib/szhash.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

struct RenamedGroup {
  std::string key;  // the upper-cased group name
  // Owned here: StoreRenamedGroups frees it whether or not it was stored.
  VELTGROUP *group;
};

// The group with its renamed members as a new record into *renamed (left
// NULL when no member was renamed); 0 or -1.
int RenameMembers(const VELTGROUP *group, VLIBSZHASH *renames, VELTGROUP **renamed) {
  std::vector<std::string> members;
  bool any = false;
  // The member array ends with a null pointer.
  for (char **member = group->ppszMember; *member != nullptr; ++member) {
    // Empty members are also left out of the rebuilt member list.
    if (**member == '\0') continue;
    char key[VELT_VALID_USER_KEY_MAX];
    int length = VLIBUnicodeUTF8StrUpper(*member, key, sizeof key);
    // A length that fills the buffer means the upper-cased text was cut, so it is treated as a
    // failure.
    if (length < 0 || length >= VELT_VALID_USER_KEY_MAX) {
      syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed, str=%s", kSource, __LINE__, *member);
      return -1;
    }
    // renames is keyed by upper-cased old names, and a match applies only where
    // GroupMemberFollowsRename allows it for this group.
    const char *newName = GroupMemberFollowsRename(group->szName, key) ? SzVLIBSzHashGetValue(renames, key) : nullptr;
    members.emplace_back(newName != nullptr ? newName : *member);
    any = any || newName != nullptr;
  }
  if (!any) return 0;
  // pointers borrows the strings of members, so members must outlive the VELTGroupAlloc2 call. The
  // array ends with null like the source list.
  std::vector<const char *> pointers;
  for (const std::string &member : members) pointers.push_back(member.c_str());
  pointers.push_back(nullptr);
  return VELTGroupAlloc2(renamed, group->szName, group->gid, pointers.data()) < 0 ? -1 : 0;
}

// Walks the groups once, whatever their gids, collecting the renamed ones,
// which are stored after the walk.
int CollectRenamedGroups(VELTGROUPDB *groups, VLIBSZHASH *renames, std::vector<RenamedGroup> *changed) {
  // seen holds upper-cased group names already handled, so a group met twice by the cursor is
  // processed once.
  VLIBSZHASH *seen = VLIBSzHashAlloc(512);
  if (seen == nullptr) return -1;
  VELTGROUP *group = nullptr;
  int result = 0;
  while (result == 0 &&
         VELTGroupDBGetByCursor(groups, &group, VELT_GROUP_MASK_LOCAL | VELT_GROUP_MASK_DOMAIN, 1) == 0) {
    // A group without members cannot hold a renamed user.
    if (group->ppszMember == nullptr || group->ppszMember[0] == nullptr) continue;
    char key[VELT_GROUP_KEY_MAX];
    int length = VLIBUnicodeUTF8StrUpper(group->szName, key, sizeof key);
    if (length < 0 || length >= VELT_GROUP_KEY_MAX) {
      syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper [%s] failed", kSource, __LINE__, group->szName);
      result = -1;
      break;
    }
    if (SzVLIBSzHashGetValue(seen, key) != nullptr) continue;
    if (VLIBSzHashSetValue(&seen, key, "1") < 0) {
      syslog(LOG_ERR, "%s:%d HashSetValue failed.", kSource, __LINE__);
      result = -1;
      break;
    }
    VELTGROUP *renamed = nullptr;
    result = RenameMembers(group, renames, &renamed);
    // The key is copied into the std::string, so it outlives this loop turn.
    if (renamed != nullptr) changed->push_back({key, renamed});
  }
  // The cursor must stop with VLIB_ERR_END_OF_RECORDS; any other code means the walk broke off.
  if (result == 0 && VLIBErrGet() != VLIB_ERR_END_OF_RECORDS) {
    syslog(LOG_ERR, "%s:%d VELTGroupDBGetByCursor() error. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    result = -1;
  }
  // The last group the cursor filled is freed once, after the loop.
  VELTGroupFree(group);
  VLIBSzHashFree(seen);
  return result;
}

// Stores the renamed groups, while *result is 0, checking all their
// members against one open user store, and frees them; the number stored
// (*result -1 once one failed).
int StoreRenamedGroups(VELTGROUPDB *groups, const std::vector<RenamedGroup> &changed, int *result) {
  // One checker serves every group stored in this call.
  UserValidListChecker memberCheck;
  int stored = 0;
  for (const RenamedGroup &renamed : changed) {
    // After a failure, later groups are not stored but are still freed.
    if (*result == 0) {
      if (GroupDBSetWith(groups, renamed.key.c_str(), static_cast<int>(renamed.key.size()), renamed.group,
                         memberCheck) != 0) {
        syslog(LOG_ERR, "%s:%d VELTGroupDBSet %s failed. velterr=0x%04X", kSource, __LINE__, renamed.group->szName,
               VLIBErrGet());
        *result = -1;
      } else {
        ++stored;
      }
    }
    VELTGroupFree(renamed.group);
  }
  return stored;
}

}  // namespace

// Rewrites each group that has a member in renames (upper-cased old name to new name). Returns 0
// or -1.
int VELTUserModifyGroup(VLIBSZHASH *renames) {
  if (renames == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VELTGROUPDB *groups = VELTGroupDBOpen();
  if (groups == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  std::vector<RenamedGroup> changed;
  int result = CollectRenamedGroups(groups, renames, &changed);
  // Storing only after the walk keeps the cursor off a changing store. When collection failed,
  // result is -1 and StoreRenamedGroups only frees the records.
  int stored = StoreRenamedGroups(groups, changed, &result);
  // Whatever was stored reaches the files, also when a later group failed.
  if (stored > 0 && VELTGroupDBDump(groups) != 0) {
    syslog(LOG_ERR, "%s:%d VELTGroupDBDump failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    result = -1;
  }
  VELTGroupDBClose(groups);
  return result;
}
