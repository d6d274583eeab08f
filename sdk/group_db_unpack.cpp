/*
 * Parses a stored group line "name:passwd:gid:members" into a new VELTGROUP through
 * VELTGroupAlloc2. The password field is read but not used, and the member field is split on
 * commas.
 */
#include <syslog.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "group_store_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTGroupDBUnpack(const char *text, VELTGROUP **group) {
  if (text == nullptr || group == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::vector<std::string> fields = GroupSplit(text, ':');
  // Exactly four fields are required, so a line with an extra colon, as in "a:b:x:1:m", is refused
  // as a parse error.
  if (fields.size() != 4) {
    VLIBErrSet(VLIB_ERR_PARSE, kSource, __LINE__);
    return -1;
  }
  if (fields[0].empty()) {
    VLIBErrSet(VLIB_ERR_BAD_GROUP_NAME, kSource, __LINE__);
    return -1;
  }
  std::vector<std::string> members = GroupSplit(fields[3].c_str(), ',');
  std::vector<const char *> array;
  for (const std::string &member : members) array.push_back(member.c_str());
  array.push_back(nullptr);
  // atoi gives 0 for a gid field that is not numeric. The array ends with nullptr, and its
  // pointers stay valid while members lives.
  if (VELTGroupAlloc2(group, fields[0].c_str(), atoi(fields[2].c_str()), array.data()) != 0) {
    syslog(LOG_ERR, "%s:%d VELTGroupAlloc2 failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  return 0;
}
