/*
 * Fills a struct group from a VELTGROUP, with the password field set to "x".
 */
#include "velt/group.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTGroupToUnixGroup(VELTGROUP *group, struct group *unixGroup) {
  if (group == nullptr || unixGroup == nullptr || group->szName == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // The name and member pointers point into group, so unixGroup stays usable only while group
  // does.
  unixGroup->gr_name = group->szName;
  unixGroup->gr_passwd = const_cast<char *>("x");
  unixGroup->gr_gid = static_cast<gid_t>(group->gid);
  unixGroup->gr_mem = group->ppszMember;
  return 0;
}
