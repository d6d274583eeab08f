/*
 * Builds group files over a user fixture's accounts and renders them as text. Generate lays out
 * system and generated local groups with their members, shared gids and descriptions, plus the
 * domain groups. It then renders the group file through GroupText, the description file through
 * GroupDescText, and the domain group list.
 */
#include "group_fixture.h"

namespace groupfixture {

namespace {

// Name stems in several scripts, at most 11 code points with the number.
const char *const kStems[] = {"staff",
                              "verkauf\xC3\xA9",
                              "\xE9\x83\xA8\xE9\x96\x80",
                              "team a",
                              "\xCE\x9F\xCE\xBC\xCE\xAC\xCE\xB4\xCE\xB1",
                              "dev.ops",
                              "qa_",
                              "\xD0\x93\xD1\x80\xD1\x83\xD0\xBF",
                              "\xE3\x81\xBF\xE3\x82\x93\xE3\x81\xAA",
                              "x-ray"};

}  // namespace

std::string GroupLine(const Group &group) {
  // Members are comma-joined with no trailing comma, so a group without members ends in ':', as in
  // "root:x:0:".
  std::string line = group.name + ":x:" + std::to_string(group.gid) + ":";
  for (size_t i = 0; i < group.members.size(); ++i) line += (i > 0 ? "," : "") + group.members[i];
  return line;
}

std::string GroupText(const std::vector<Group> &groups, int currentGid) {
  // The first line records currentGid between the fixed marker text and a closing '$'.
  std::string text = "#$_@GID__INDEX@_$" + std::to_string(currentGid) + "$\n";
  for (const Group &group : groups) text += GroupLine(group) + "\n";
  return text;
}

std::string GroupDescText(const std::vector<Group> &groups) {
  std::string text;
  for (const Group &group : groups)
    if (!group.description.empty()) text += group.name + ":" + group.description + "\n";
  return text;
}

Files Generate(const userfixture::Files &users, int localGroups, int maxMembers, int domainGroups) {
  Files files;
  std::vector<std::string> locals;
  for (const userfixture::Account &account : users.accounts)
    if (account.uid >= 1024) locals.push_back(account.name);
  files.groups = {{"root", 0, {}, ""},
                  {"smmsp", 25, {}, ""},
                  {"users", 100, {}, "Every local user"},
                  {"administrators", 101, {"admin"}, "Administrators"}};
  int gid = 65536;
  for (int i = 0; i < localGroups; ++i) {
    // The name is kStems[i % 10] followed by i, so group 12 is named kStems[2] + "12". The gid in
    // the initializer is overwritten below.
    Group group{std::string(kStems[i % 10]) + std::to_string(i), gid, {}, ""};
    // Every ninth group shares the gid of the one before it.
    if (i % 9 != 8) ++gid;
    // Worked through: gid is incremented before use, so group 0 gets 65537 and group 7 gets 65544.
    // Group 8 skips the increment and also gets 65544, and group 9 gets 65545.
    group.gid = gid;
    // Counts cycle from 0 to maxMembers. With maxMembers 12, group 13 has none and group 25 asks
    // for 12.
    int count = i % (maxMembers + 1);
    for (int m = 0; m < count && !locals.empty(); ++m)
      group.members.push_back(locals[(static_cast<size_t>(i) * 7 + static_cast<size_t>(m) * 3) % locals.size()]);
    // Member lists hold each name once.
    std::vector<std::string> unique;
    for (const std::string &member : group.members) {
      bool seen = false;
      for (const std::string &kept : unique) seen = seen || kept == member;
      if (!seen) unique.push_back(member);
    }
    group.members = unique;
    // The domain member is added after deduplication, so it is the only non-local name and at most
    // one per group.
    if (i % 4 == 1 && !users.domainUsers.empty())
      group.members.push_back(users.domainUsers[i % users.domainUsers.size()]);
    if (i % 3 == 0) group.description = "Group " + std::to_string(i) + ", floor " + std::to_string(i % 7) + ": desks";
    files.groups.push_back(group);
  }
  // currentGid is the last gid handed out, or 65536 when localGroups is 0.
  files.currentGid = gid;
  for (int i = 0; i < domainGroups; ++i) files.domainGroups.push_back("VELTDOM\\grp" + std::to_string(i));
  files.group = GroupText(files.groups, files.currentGid);
  files.groupDesc = GroupDescText(files.groups);
  // Every domain group is listed with the same number, 513.
  for (const std::string &name : files.domainGroups) files.domainGroupList += name + ":" + std::to_string(513) + "\n";
  return files;
}

}  // namespace groupfixture
