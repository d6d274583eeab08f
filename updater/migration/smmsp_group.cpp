/*
 * Adds admin as a member of the smmsp group in /etc/group when it is not already a member. The
 * line is found by its "smmsp:" prefix, and its member list is split on commas. Admin is placed
 * before a trailing nobody or appended at the end, and the line is written back. SplitMembers and
 * JoinMembers round-trip the list without dropping empty names.
 */
#include <syslog.h>

#include <string>
#include <vector>

#include "migration_steps.h"
#include "vlib/error.h"
#include "vlib/file.h"

namespace {

constexpr const char *kStep = "CheckAndUpdateSmmspGroup";
constexpr const char *kGroupFile = "/etc/group";
constexpr const char *kSmmspPrefix = "smmsp:";

std::vector<std::string> SplitMembers(const std::string &members) {
  std::vector<std::string> names;
  // An empty list yields no names, so a group without members becomes just "admin" rather than
  // ",admin".
  if (members.empty()) return names;
  size_t start = 0;
  for (size_t comma; (comma = members.find(',', start)) != std::string::npos; start = comma + 1)
    names.push_back(members.substr(start, comma - start));
  names.push_back(members.substr(start));
  return names;
}

std::string JoinMembers(const std::vector<std::string> &names) {
  std::string members;
  for (const std::string &name : names) members += (members.empty() ? "" : ",") + name;
  return members;
}

}  // namespace

// The mail submission group gets the member "admin": before a last
// "nobody", else at the end. Members are whole names: "sysadmin" is not
// "admin", and no member is dropped.
void CheckAndUpdateSmmspGroup(void) {
  char line[1024] = {};
  if (VLIBFileGetLine(kGroupFile, kSmmspPrefix, line, sizeof line, OP_FIND_PREFIX) <= 0) {
    syslog(LOG_ERR, "%s (%s):%d VLIBFileGetLine() failed! file=[%s] key=[%s] errno=[0x%04X]", "updater", kStep,
           __LINE__, kGroupFile, kSmmspPrefix, VLIBErrGet());
    return;
  }
  // "smmsp:x:25:member,member": the members follow the third ':'.
  std::string text(line);
  size_t membersStart = 0;
  for (int field = 0; field < 3; ++field) {
    size_t colon = text.find(':', membersStart);
    // When the line has fewer than three colons, it is left as it is, with no log.
    if (colon == std::string::npos) return;
    membersStart = colon + 1;
  }
  std::vector<std::string> members = SplitMembers(text.substr(membersStart));
  for (const std::string &member : members)
    if (member == "admin") return;
  // E.g. "mail,nobody" becomes "mail,admin,nobody", while "nobody,mail" becomes
  // "nobody,mail,admin".
  if (!members.empty() && members.back() == "nobody")
    members.insert(members.end() - 1, "admin");
  else
    members.push_back("admin");

  std::string updated = text.substr(0, membersStart) + JoinMembers(members);
  if (VLIBFileSetLine(kGroupFile, kSmmspPrefix, updated.c_str(), OP_FIND_PREFIX) < 0)
    syslog(LOG_ERR, "%s (%s):%d VLIBFileSetLine() write %s failed! key=[%s] errno=[0x%04X]", "updater", kStep, __LINE__,
           kGroupFile, kSmmspPrefix, VLIBErrGet());
}
