// The public group operations in a throwaway appliance root: creating and
// rewriting groups under the group locks, gid allocation, the members of
// "smmsp", and the renaming of group entries in share lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "group_fixture.h"
#include "store_body.h"
#include "velt/group.h"
#include "vlib/szlist.h"

namespace {

using approot::ApplianceRoot;

// Only an entry exactly equal to "@" plus the old name is replaced, compared case-sensitively, so
// "@staffs" and "@Staff" stay as they are. Only the first match changes: "@staff,@staff" gives
// "@x,@staff". A result of 1 comes with an out string the caller frees. With 0, out still reads as
// the input and is not freed.
TEST(ReplaceGrpInString, RenamesOnlyTheWholeEntry) {
  const struct {
    const char *text, *oldName, *newName;
    int result;
    const char *out;
  } cases[] = {{"@staffs,@staff", "staff", "Staff", 1, "@staffs,@Staff"},
               {"@staff", "staff", "Staff", 1, "@Staff"},
               {"", "staff", "Staff", 0, ""},
               {"@staffs,bob", "staff", "Staff", 0, "@staffs,bob"},
               {"bob,@staff,alice", "staff", "a much longer name", 1, "bob,@a much longer name,alice"},
               {"@staff,@staff", "staff", "x", 1, "@x,@staff"},
               {"staff,@Staff", "staff", "x", 0, "staff,@Staff"}};
  for (const auto &c : cases) {
    char *out = nullptr;
    ASSERT_EQ(ReplaceGrpInString(c.text, &out, c.oldName, c.newName), c.result) << c.text;
    EXPECT_STREQ(out, c.out) << c.text;
    if (c.result == 1) free(out);
  }
  char *out = nullptr;
  // A null text returns -1.
  EXPECT_EQ(ReplaceGrpInString(nullptr, &out, "a", "b"), -1);
}

class GroupApi : public testing::Test {
 protected:
  void SetUp() override {
    users_ = userfixture::Generate(20, 2, false);
    // Adds a passwd entry for smmsp alongside the generated users; the Smmsp cases read and change
    // its group.
    users_.passwd += "smmsp:x:25:25::/var/spool/mqueue:/usr/sbin/nologin\n";
    groups_ = groupfixture::Generate(users_, 40, 10, 2);
    InstallUserFiles(root_, users_);
    root_.writeFile("/etc/group", groups_.group);
    root_.writeFile("/etc/group_desc", groups_.groupDesc);
    root_.writeFile("/usr/velt/etc/private/domain_group", groups_.domainGroupList);
  }
  void ExpectBody(const std::function<int()> &body) {
    auto result = root_.runBody(body);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  }
  // Renders the expected files from the fixture model, so a test first edits groups_ to mirror the
  // change and then calls this.
  void ExpectFiles() {
    EXPECT_EQ(root_.readFile("/etc/group"), groupfixture::GroupText(groups_.groups, groups_.currentGid));
    EXPECT_EQ(root_.readFile("/etc/group_desc"), groupfixture::GroupDescText(groups_.groups));
  }
  ApplianceRoot root_;
  userfixture::Files users_;
  groupfixture::Files groups_;
};

// members is taken by value, so the null terminator that VELTGroupAlloc2 expects is appended to a
// copy. Returns nullptr when the allocation fails.
VELTGROUP *Record(const char *name, int gid, std::vector<const char *> members) {
  members.push_back(nullptr);
  VELTGROUP *group = nullptr;
  if (VELTGroupAlloc2(&group, name, gid, members.data()) != 0) return nullptr;
  return group;
}

// A gid of -1 makes the set choose the next free gid, 65573 here. Of the members only "admin" is
// kept. "NEU", which differs only in case, is refused with 0x1700. The lookup of "Neu" finds the
// stored "neu", and an absent name fails with 0x1800.
TEST_F(GroupApi, CreateTakesTheNextFreeGidAndRecordsIt) {
  ExpectBody([] {
    VELTGROUP *group = Record("neu", -1, {"admin", "nobody", "ghost"});
    STORE_CHECK(group != nullptr && VELTGroupSet(nullptr, group) == 0);
    STORE_CHECK(group->gid == 65537 + 36);  // the fixture's current gid + 1
    VELTGroupFree(group);
    group = Record("NEU", -1, {});
    STORE_CHECK(VELTGroupSet(nullptr, group) == -1 && VLIBErrGet() == 0x1700);
    VELTGroupFree(group);
    STORE_CHECK(VELTGroupGet("Neu", &group) == 0);
    STORE_CHECK(strcmp(group->szName, "neu") == 0 && group->gid == 65573 && group->ppszMember[0] != nullptr &&
                strcmp(group->ppszMember[0], "admin") == 0 && group->ppszMember[1] == nullptr);
    VELTGroupFree(group);
    STORE_CHECK(VELTGroupGet("absent", &group) == -1 && VLIBErrGet() == 0x1800);
    return 0;
  });
  // The model gains the new group, and currentGid moves with it so the rendered index line
  // matches.
  groups_.groups.push_back({"neu", 65573, {"admin"}, ""});
  groups_.currentGid = 65573;
  ExpectFiles();
}

// "STAFF0" finds "staff0" in any case. A missing old name fails with 0x1800. Renaming staff0 to
// the third record's name fails with 0x1700 and leaves the files as the first rewrite made them.
TEST_F(GroupApi, RewriteUnderItsOwnNameNeedsTheGroup) {
  ExpectBody([] {
    VELTGROUP *group = Record("staff0", 65537, {"guest"});
    STORE_CHECK(VELTGroupSet("STAFF0", group) == 0);
    VELTGroupFree(group);
    group = Record("missing", 70000, {});
    STORE_CHECK(VELTGroupSet("missing", group) == -1 && VLIBErrGet() == 0x1800);
    VELTGroupFree(group);
    group = Record(
        "verkauf\xC3\xA9"
        "1",
        65537, {});
    STORE_CHECK(VELTGroupSet("staff0", group) == -1 && VLIBErrGet() == 0x1700);
    VELTGroupFree(group);
    return 0;
  });
  // Entry 4 of the model is staff0, the only group that changed.
  groups_.groups[4].members = {"guest"};
  ExpectFiles();
}

TEST_F(GroupApi, ListMemberOfUsersIsEveryLocalUser) {
  ExpectBody([] {
    VLIBSZLIST *list = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
    // The name is matched in any case; "USERS" lists 22 members, starting with "admin".
    STORE_CHECK(VELTGroupListMember("USERS", &list) == 0);
    STORE_CHECK(list->count == 22 && strcmp(SzVLIBSzListGet(list, 0), "admin") == 0);
    // Empties the list so it can be reused for the next query.
    VLIBSzListReset(list);
    STORE_CHECK(VELTGroupListMember("administrators", &list) == 0 && list->count == 1);
    VLIBSzListFree(list);
    return 0;
  });
}

// The members of "smmsp" after one operation, from the fixture's empty
// group or from no group at all.
struct SmmspCase {
  const char *name;
  bool groupExists;
  const char *oldName, *newName;
  int operation;
  int result;
  const char *line;  // of "/etc/group"
};

class Smmsp : public GroupApi, public testing::WithParamInterface<SmmspCase> {};

TEST_P(Smmsp, KeepsTheMembersInStep) {
  const SmmspCase &c = GetParam();
  // Entry 1 of the model is the fixture's smmsp group; /etc/group is rewritten from the model
  // without it.
  if (!c.groupExists) {
    groups_.groups.erase(groups_.groups.begin() + 1);
    root_.writeFile("/etc/group", groupfixture::GroupText(groups_.groups, groups_.currentGid));
  }
  ExpectBody([&c] {
    // Two members that differ only in case come first.
    if (c.groupExists && VELTSmmspGroupSet(nullptr, "admin", VELT_SMMSP_ADD) != 0) return 2;
    if (c.groupExists && VELTSmmspGroupSet(nullptr, "guest", VELT_SMMSP_ADD) != 0) return 3;
    int result = VELTSmmspGroupSet(c.oldName, c.newName, c.operation);
    STORE_CHECK(result == c.result);
    return 0;
  });
  std::string group = root_.readFile("/etc/group");
  // The line is searched with a newline on each side, so only a whole line matches.
  EXPECT_NE(group.find(std::string("\n") + c.line + "\n"), std::string::npos) << c.name << "\n" << group.substr(0, 200);
}

// "rename": "ADMIN" matches "admin" in any case, and "user0000" takes its place in the same
// position. "add again" keeps the list unchanged. "created": with no smmsp group, adding "admin"
// yields "smmsp:x:25:smmsp,admin".
INSTANTIATE_TEST_SUITE_P(
    Operations, Smmsp,
    testing::Values(SmmspCase{"add", true, nullptr, "user0010", VELT_SMMSP_ADD, 0, "smmsp:x:25:admin,guest,user0010"},
                    SmmspCase{"add again", true, nullptr, "admin", VELT_SMMSP_ADD, 0, "smmsp:x:25:admin,guest"},
                    SmmspCase{"rename", true, "ADMIN", "user0000", VELT_SMMSP_RENAME, 0, "smmsp:x:25:user0000,guest"},
                    SmmspCase{"remove in any case", true, "GUEST", nullptr, VELT_SMMSP_REMOVE, 0, "smmsp:x:25:admin"},
                    SmmspCase{"missing name", true, nullptr, nullptr, VELT_SMMSP_REMOVE, -1, "smmsp:x:25:admin,guest"},
                    SmmspCase{"created", false, nullptr, "admin", VELT_SMMSP_ADD, 0, "smmsp:x:25:smmsp,admin"}),
    [](const testing::TestParamInfo<SmmspCase> &info) {
      std::string name = info.param.name;
      // Blanks become underscores, because gtest accepts only letters, digits and underscores in
      // parameter names.
      for (char &c : name)
        if (c == ' ') c = '_';
      return name;
    });

}  // namespace
