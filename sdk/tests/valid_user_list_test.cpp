// The valid-user list in a throwaway appliance root on generated user and
// group files: typed names turned into the stored comma text, as a domain
// member with Samba running, as a member whose Samba is off, as no member,
// and with the stores' domain lists gone stale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "group_fixture.h"
#include "store_body.h"
#include "velt/bdb.h"
#include "velt/group.h"
#include "velt/user.h"

namespace {

using approot::ApplianceRoot;

enum Mode { kMember, kSambaOff, kNoMember, kUsersStale, kGroupsStale };

struct ListCase {
  Mode mode;
  const char *text;
  int result;
  const char *list;  // of a success; the code of a failure
  int code;
};

// The fixture's users: admin, guest, user0000, "m\xC3\xBCller0001",
// "anna maria0004", domain users VELTDOM\dom0..2; its groups: staff0,
// users, domain groups VELTDOM\grp0..1.
const ListCase kCases[] = {
    {kMember, "ADMIN,nobody,Guest,admin,ghost,,NOBODY,", 0, "admin,guest", 0},
    {kMember, "M\xC3\x9CLLER0001,anna maria0004,ANNA MARIA0004", 0, "m\xC3\xBCller0001,anna maria0004", 0},
    {kMember, "@STAFF0,@staff0,@ghost,@users,@nobody", 0, "@staff0,@users", 0},
    {kMember, "veltdom\\DOM0,VELTDOM\\dom1,VELTDOM\\ghost", 0, "VELTDOM\\dom0,VELTDOM\\dom1", 0},
    {kMember, "@veltdom\\GRP1,@VELTDOM\\ghost", 0, "@VELTDOM\\grp1", 0},
    {kMember, "", 0, "", 0},
    {kMember, ",,,nobody", 0, "", 0},
    // A name and its group entry are two entries.
    {kMember, "admin,@admin,user0000", 0, "admin,user0000", 0},
    {kSambaOff, "VELTDOM\\dom0,admin,@VELTDOM\\grp1,@staff0", 0, "admin,@staff0", 0},
    {kNoMember, "VELTDOM\\dom0,admin,@VELTDOM\\grp1,@staff0", 0, "admin,@staff0", 0},
    // A stale domain list takes domain names as typed, without a lookup.
    {kUsersStale, "veltdom\\DOM0,VELTDOM\\ghost,ghost,guest", 0, "veltdom\\DOM0,VELTDOM\\ghost,guest", 0},
    {kUsersStale, "@VELTDOM\\ghost", 0, "", 0},
    {kGroupsStale, "@VELTDOM\\ghost,@ghost,@staff0,VELTDOM\\ghost", 0, "@VELTDOM\\ghost,@staff0", 0},
};

class ValidUserList : public testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    users_ = userfixture::Generate(6, 3, false);
    groups_ = groupfixture::Generate(users_, 4, 3, 2);
    Mode mode = GetParam();
    if (mode == kNoMember) users_.smbConf = "[global]\n\tworkgroup = VELTDOM\n\tsecurity = user\n";
    if (mode == kSambaOff) users_.veltinfo = "runsamba=\"no\"\ncodepage=\"enu\"\n";
    InstallUserFiles(root_, users_);
    root_.writeFile("/etc/group", groups_.group);
    root_.writeFile("/etc/group_desc", groups_.groupDesc);
    root_.writeFile("/usr/velt/etc/private/domain_group", groups_.domainGroupList);
  }
  ApplianceRoot root_;
  userfixture::Files users_;
  groupfixture::Files groups_;
};

// Marks a store's domain list as loaded long ago.
int MakeStale(VELTBDB *store) {
  int loaded = 1;
  STORE_CHECK(VELTBDbSet(store, VELT_BDB_KEY_EXPIRE_TIME, VELT_BDB_KEY_EXPIRE_TIME_LENGTH, &loaded, sizeof loaded) ==
              0);
  return 0;
}

TEST_P(ValidUserList, KeepsTheNamesThatExistInTheirStoredSpelling) {
  Mode mode = GetParam();
  auto result = root_.runBody([mode] {
    VELTUSERDB *users = VELTUserDBOpen();
    VELTGROUPDB *groups = VELTGroupDBOpen();
    STORE_CHECK(users != nullptr && groups != nullptr);
    if (mode == kUsersStale) STORE_CHECK(MakeStale(users->pPWDName) == 0);
    if (mode == kGroupsStale) STORE_CHECK(MakeStale(groups->pGRPName) == 0);
    int failures = 0;
    for (const ListCase &c : kCases) {
      if (c.mode != mode) continue;
      char *buffer = nullptr;
      int size = 0;
      VLIBErrSetCode(0);
      int got = VELTUserGetValidUserList2(c.text, &buffer, &size, groups, users);
      bool right = got == c.result && (got == 0 ? strcmp(buffer, c.list) == 0 : VLIBErrGet() == c.code);
      if (!right) {
        fprintf(stderr, "[%s]: %d [%s] velterr=0x%04X\n", c.text, got, got == 0 ? buffer : "", VLIBErrGet());
        ++failures;
      }
      free(buffer);
    }
    VELTGroupDBClose(groups);
    VELTUserDBClose(users);
    return failures;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

std::string ModeName(const testing::TestParamInfo<Mode> &info) {
  const char *const names[] = {"Member", "SambaOff", "NoMember", "UsersStale", "GroupsStale"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Modes, ValidUserList,
                         testing::Values(kMember, kSambaOff, kNoMember, kUsersStale, kGroupsStale), ModeName);

// Without a group store no group entry can be checked: the whole list
// fails, where a group entry could otherwise be lost. A name too long for a
// key fails too, and the caller's buffer is grown, never overrun.
TEST(ValidUserListArguments, GroupEntriesNeedAGroupStoreAndLongNamesFail) {
  ApplianceRoot root;
  userfixture::Files users = userfixture::Generate(2, 0, false);
  InstallUserFiles(root, users);
  auto result = root.runBody([] {
    const char *withGroup[] = {"admin", "@staff", nullptr};
    const char *plain[] = {"ghost", "Guest", "ADMIN", nullptr};
    std::string longName(VELT_VALID_USER_KEY_MAX, 'a');
    const char *tooLong[] = {"admin", longName.c_str(), nullptr};
    char *buffer = static_cast<char *>(malloc(2));
    int size = 2;
    STORE_CHECK(VELTUserGetValidUserList(withGroup, &buffer, &size) == -1 && VLIBErrGet() == 0x4000);
    STORE_CHECK(VELTUserGetValidUserList(plain, &buffer, &size) == 0 && strcmp(buffer, "guest,admin") == 0);
    STORE_CHECK(size >= 12);
    STORE_CHECK(VELTUserGetValidUserList(tooLong, &buffer, &size) == -1);
    STORE_CHECK(VELTUserGetValidUserList(nullptr, &buffer, &size) == -1 && VLIBErrGet() == 0x0D00);
    free(buffer);
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

// Names of the Windows domain come from files written from Samba's answers.
// A name holding ":" cannot be held by the stored "name:..." texts: it
// would be read back as another name, or not at all, and end every walk
// over the groups. Such names are left out; blanks and other characters
// are kept.
TEST(DomainNames, NamesTheStoredTextsCannotHoldAreLeftOut) {
  ApplianceRoot root;
  userfixture::Files users = userfixture::Generate(2, 0, false);
  users.domainUserList = "VELTDOM\\u:v:1\nVELTDOM\\john smith:1\nVELTDOM\\u:1\n";
  InstallUserFiles(root, users);
  root.writeFile("/etc/group", "users:x:100:\n");
  root.writeFile("/etc/group_desc", "");
  root.writeFile("/usr/velt/etc/private/domain_group",
                 "VELTDOM\\a:b:513\nVELTDOM\\Domain Users:513\nVELTDOM\\x%y[z]\"q\":513\nVELTDOM\\a:514\n");
  auto result = root.runBody([] {
    VELTUSERDB *users = VELTUserDBOpen();
    VELTGROUPDB *groups = VELTGroupDBOpen();
    STORE_CHECK(users != nullptr && groups != nullptr);
    std::string walked;
    VELTGROUP *group = nullptr;
    while (VELTGroupDBGetByCursor(groups, &group, VELT_GROUP_MASK_DOMAIN, 1) == 0)
      walked += std::string(group->szName) + "|";
    STORE_CHECK(VLIBErrGet() == VLIB_ERR_END_OF_RECORDS);
    VELTGroupFree(group);
    STORE_CHECK(walked == "VELTDOM\\a|VELTDOM\\Domain Users|VELTDOM\\x%y[z]\"q\"|");
    char *buffer = nullptr;
    int size = 0;
    STORE_CHECK(VELTUserGetValidUserList2("@VELTDOM\\a:b,@veltdom\\domain users,VELTDOM\\u:v,VELTDOM\\JOHN SMITH",
                                          &buffer, &size, groups, users) == 0);
    bool kept = strcmp(buffer, "@VELTDOM\\Domain Users,VELTDOM\\john smith") == 0;
    if (!kept) fprintf(stderr, "[%s]\n", buffer);
    free(buffer);
    STORE_CHECK(kept);
    VELTGroupDBClose(groups);
    VELTUserDBClose(users);
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

}  // namespace
