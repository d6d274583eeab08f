/*
 * Packs a Unix group entry into one NUL-terminated line "name:x:gid:members" held in a heap buffer
 * the caller owns, and returns its length with the NUL. Before packing, the member names go
 * through a UserValidListChecker, and its output is what the line stores. GroupDBPackFromUnixWith
 * takes the checker as a parameter, and VELTGroupDBPackFromUnix passes a default-constructed one.
 */
#include <syslog.h>

#include <cstdlib>
#include <string>

#include "group_store_internal.h"
#include "velt/group.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int GroupDBPackFromUnixWith(struct group *unixGroup, char **buffer, int *size, UserValidListChecker &memberCheck) {
  // A null *buffer may come with any size, but a buffer already given must come with a positive
  // size.
  if (unixGroup == nullptr || buffer == nullptr || size == nullptr || (*buffer != nullptr && *size <= 0)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (unixGroup->gr_name == nullptr || unixGroup->gr_name[0] == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_GROUP_NAME, kSource, __LINE__);
    return -1;
  }
  // The caller's struct is changed here: its password field is set to "x" before the line is
  // built.
  unixGroup->gr_passwd = const_cast<char *>("x");
  const char *none[] = {nullptr};
  // A null member list is packed as an empty one.
  const char *const *names = unixGroup->gr_mem != nullptr ? unixGroup->gr_mem : none;
  char *valid = nullptr;
  int validSize = 0;
  if (memberCheck.Check(names, &valid, &validSize) != 0) {
    syslog(LOG_ERR, "%s:%d VELTUserGetValidUserList() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    free(valid);
    return -1;
  }
  std::string text = std::string(unixGroup->gr_name) + ":" + unixGroup->gr_passwd + ":" +
                     std::to_string(static_cast<int>(unixGroup->gr_gid)) + ":" + valid;
  free(valid);
  // For example, "staff:x:100:a,b" has 15 characters, so 16 is asked for and returned.
  int length = static_cast<int>(text.size()) + 1;
  void *block = *buffer;
  if (VELTCheckAndRealloc(&block, size, length) != 0) return -1;
  *buffer = static_cast<char *>(block);
  text.copy(*buffer, text.size());
  (*buffer)[text.size()] = '\0';
  return length;
}

int VELTGroupDBPackFromUnix(struct group *unixGroup, char **buffer, int *size) {
  UserValidListChecker memberCheck;
  return GroupDBPackFromUnixWith(unixGroup, buffer, size, memberCheck);
}
