// Realistic group files of an appliance, generated over the accounts of a
// user fixture: system groups ("users", "smmsp"), many local groups with
// non-ASCII names and long member lists (local users, domain users), a pair
// of groups sharing a gid, descriptions, and the groups of a Windows domain.
// The files are written as the store's dump writes them, so a dump of an
// unchanged store gives them back byte for byte.
#pragma once

#include <string>
#include <vector>

#include "user_fixture.h"

namespace groupfixture {

struct Group {
  std::string name;
  int gid;
  std::vector<std::string> members;
  std::string description;  // empty: none
};

struct Files {
  std::vector<Group> groups;  // in gid order, groups sharing a gid in file order
  std::vector<std::string> domainGroups;
  int currentGid;
  std::string group, groupDesc, domainGroupList;
};

// localGroups groups behind the system groups, members drawn from the
// user fixture's local users (up to maxMembers each) and domain users.
Files Generate(const userfixture::Files &users, int localGroups, int maxMembers, int domainGroups);
// The two files as the store's dump writes them for these groups.
std::string GroupText(const std::vector<Group> &groups, int currentGid);
std::string GroupDescText(const std::vector<Group> &groups);
std::string GroupLine(const Group &group);

}  // namespace groupfixture
