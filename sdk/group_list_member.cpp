/*
 * Appends a group's members to the caller's list. The members pass through
 * VELTUserGetValidUserList and come back as one comma-separated string, which is split and pushed
 * name by name.
 */
#include <strings.h>

#include <cstdlib>

#include "group_store_internal.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTGroupListMember(const char *name, VLIBSZLIST **list) {
  if (name == nullptr || list == nullptr || *list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // "users", matched case-insensitively, is answered with all local users rather than a stored
  // member list.
  if (strcasecmp(name, "users") == 0) return VELTUserEnum(list, VELT_USER_ENUM_LOCAL) < 0 ? -1 : 0;
  VELTGROUP *group = nullptr;
  if (VELTGroupGet(name, &group) != 0) return -1;
  char *valid = nullptr;
  int validSize = 0;
  int result = VELTUserGetValidUserList(group->ppszMember, &valid, &validSize);
  VELTGroupFree(group);
  if (result == 0) {
    // Empty pieces from the split are skipped.
    for (const std::string &member : GroupSplit(valid, ','))
      if (!member.empty() && VLIBSzListPush(list, member.c_str()) < 0) {
        result = -1;
        break;
      }
  }
  free(valid);
  return result;
}
