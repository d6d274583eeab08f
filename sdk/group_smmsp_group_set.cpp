/*
 * Keeps the member list of the "smmsp" group in step with account changes. The call reads the
 * present members, adds, renames or removes one name, and writes the whole group back through
 * VELTGroupSet with the fixed gid VELT_GROUP_GID_SMMSP. When the group is missing it is created,
 * with "smmsp" itself as a starting member.
 */
#include <strings.h>
#include <syslog.h>

#include <vector>

#include "velt/group.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

constexpr const char *kSmmsp = "smmsp";

// The new member list of "smmsp" from its present one.
void Change(VLIBSZLIST **members, const char *oldName, const char *newName, int operation) {
  // Names are matched case-insensitively. The walk runs from the end so that removing an entry
  // does not shift entries still to be visited.
  if (oldName != nullptr && operation != VELT_SMMSP_ADD) {
    for (int i = (*members)->count - 1; i >= 0; --i) {
      if (strcasecmp(SzVLIBSzListGet(*members, i), oldName) != 0) continue;
      if (operation == VELT_SMMSP_RENAME)
        VLIBSzListSet(members, i, newName);
      else
        SzVLIBSzListRemove(*members, i);
    }
  }
  // An add appends newName as given.
  if (operation == VELT_SMMSP_ADD) VLIBSzListPush(members, newName);
}

int Store(VLIBSZLIST *members, bool exists) {
  std::vector<const char *> array;
  for (int i = 0; i < members->count; ++i) array.push_back(SzVLIBSzListGet(members, i));
  array.push_back(nullptr);
  VELTGROUP *group = nullptr;
  int result = VELTGroupAlloc2(&group, kSmmsp, VELT_GROUP_GID_SMMSP, array.data());
  // An existing group is rewritten over its own name; otherwise it is created as new.
  if (result == 0) result = VELTGroupSet(exists ? kSmmsp : nullptr, group);
  if (result != 0)
    syslog(LOG_ERR, "%s:%d VELTGroupSet [%s] failed. velterr=0x%04X", kSource, __LINE__, kSmmsp, VLIBErrGet());
  VELTGroupFree(group);
  return result;
}

}  // namespace

int VELTSmmspGroupSet(const char *oldName, const char *newName, int operation) {
  // Each operation needs its own names: newName for add, both names for rename, and oldName for
  // remove.
  bool argumentsGiven = (operation == VELT_SMMSP_ADD && newName != nullptr) ||
                        (operation == VELT_SMMSP_RENAME && oldName != nullptr && newName != nullptr) ||
                        (operation == VELT_SMMSP_REMOVE && oldName != nullptr);
  if (!argumentsGiven) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VLIBSZLIST *members = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
  if (members == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  bool exists = true;
  // VELTGroupListMember appends the present members to the empty list.
  if (VELTGroupListMember(kSmmsp, &members) != 0) {
    if (VLIBErrGet() != VLIB_ERR_GROUP_NOT_FOUND) {
      syslog(LOG_ERR, "%s:%d VELTGroupListMember [%s] failed. velterr=0x%04X", kSource, __LINE__, kSmmsp, VLIBErrGet());
      VLIBSzListFree(members);
      return -1;
    }
    exists = false;
    // The list is cleared of anything partly pushed before it is seeded with "smmsp".
    VLIBSzListReset(members);
    VLIBSzListPush(&members, kSmmsp);
  }
  Change(&members, oldName, newName, operation);
  int result = Store(members, exists);
  VLIBSzListFree(members);
  return result;
}
