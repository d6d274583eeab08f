// Accounts on an appliance that is a member of a Windows domain (Samba
// running, "security = domain"): the domain users named by the shares'
// write lists, and a local user's rename, which must leave every domain
// name in the share lists and group members as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "store_body.h"
#include "velt/account.h"
#include "velt/user.h"
#include "vlib/szlist.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;

// The global section put ahead of each test's shares; its workgroup VELTDOM is the prefix that
// marks a name in the lists as a domain name.
constexpr const char *kGlobal = "[global]\n\tworkgroup = VELTDOM\n\tsecurity = domain\n";
constexpr const char *kGroups =
    "root:x:0:\nusers:x:100:\nsmmsp:x:25:admin\n"
    "staff:x:65536:user0010,VELTDOM\\dom2\n"
    "mixed:x:65537:VELTDOM\\dom1,VELTDOM\\user0000,user0000\n";
// Two domain groups with the same number. The "domain users" case below shows that a write-list
// entry for this group stands for all five domain users of the store.
constexpr const char *kDomainGroups = "VELTDOM\\grp0:513\nVELTDOM\\domain users:513\n";

class DomainMember : public testing::Test {
 protected:
  void SetUp() override {
    InstallUserFiles(root_, userfixture::Generate(20, 4, false));
    // A local user with the same account name as one of the domain's.
    root_.writeFile("/usr/velt/etc/private/domain_user",
                    root_.readFile("/usr/velt/etc/private/domain_user") + "VELTDOM\\user0000:1\n");
    root_.writeFile("/etc/group", kGroups);
    root_.writeFile("/etc/group_desc", "");
    root_.writeFile("/usr/velt/etc/private/domain_group", kDomainGroups);
    root_.makeFolder("/var/services/homes/user0000");
  }
  ApplianceRoot root_;
};

// Copies the list into a vector and sorts it, so the comparisons with the cases' sorted
// expectations do not depend on the order in which names were pushed.
std::vector<std::string> Sorted(const VLIBSZLIST *list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->count; ++i) names.push_back(SzVLIBSzListGet(list, i));
  std::sort(names.begin(), names.end());
  return names;
}

// In PlainEntries, VELTDOM\dom1 is written in two shares but counted once, and the local user0000
// is not counted. In MembersOfALocalGroup, dom2 is named both directly and through staff, yet is
// pushed once. In TheDomainsGroupOfAllItsUsers, the quoted group entry brings in every domain
// user, with dom1 not repeated.
TEST_F(DomainMember, TheDomainUsersOfTheWriteListsArePushedOnceEach) {
  struct Case {
    const char *name;
    const char *shares;
    std::vector<std::string> pushed;  // sorted
  };
  const Case cases[] = {
      {"PlainEntries",
       "[a]\n\tpath = /volume1/a\n\twrite list = VELTDOM\\dom0,user0000,VELTDOM\\dom1\n"
       "[b]\n\tpath = /volume1/b\n\twrite list = VELTDOM\\dom1\n",
       {"VELTDOM\\dom0", "VELTDOM\\dom1"}},
      {"ReadAndInvalidListsAreNotLookedAt",
       "[a]\n\tpath = /volume1/a\n\tread list = VELTDOM\\dom2\n\tinvalid users = VELTDOM\\dom3\n"
       "\twrite list = user0000\n",
       {}},
      {"MembersOfALocalGroup", "[a]\n\tpath = /volume1/a\n\twrite list = @staff,VELTDOM\\dom2\n", {"VELTDOM\\dom2"}},
      {"TheDomainsGroupOfAllItsUsers",
       "[a]\n\tpath = /volume1/a\n\twrite list = VELTDOM\\dom1,\"@VELTDOM\\domain users\"\n",
       {"VELTDOM\\dom0", "VELTDOM\\dom1", "VELTDOM\\dom2", "VELTDOM\\dom3", "VELTDOM\\user0000"}},
      {"NoShares", "", {}},
  };
  for (const Case &c : cases) {
    root_.writeFile("/usr/velt/etc/smb.conf", std::string(kGlobal) + c.shares);
    root_.remove("/tmp/.db.veltshare.0957");  // built afresh from this configuration
    auto result = root_.runBody([&c] {
      VLIBSZLIST *pushed = PslVLIBSzListAlloc(512);
      int count = VELTUserPushDUserUsed(&pushed);
      STORE_CHECK(count == static_cast<int>(c.pushed.size()));
      STORE_CHECK(Sorted(pushed) == c.pushed);
      // The user listing's kind 4 is the same walk; with kind 2 the domain
      // users of the store follow.
      VLIBSZLIST *listed = PslVLIBSzListAlloc(512);
      // With kind 4 alone, the result must equal the push, both in count and in names.
      STORE_CHECK(VELTUserEnum(&listed, VELT_USER_ENUM_DOMAIN_IN_SHARES) == count);
      STORE_CHECK(Sorted(listed) == c.pushed);
      // The list is emptied so the next listing's count covers only what that call adds.
      VLIBSzListReset(listed);
      // For the group case, count is 5, so 10 names are expected: the five store users are counted
      // again even when the walk already pushed them.
      STORE_CHECK(VELTUserEnum(&listed, VELT_USER_ENUM_DOMAIN_IN_SHARES | VELT_USER_ENUM_DOMAIN) == count + 5);
      VLIBSzListFree(listed);
      VLIBSzListFree(pushed);
      return 0;
    });
    EXPECT_EQ(result.exitStatus, 0) << c.name << "\n" << result.standardError;
  }
}

// The walk finds no domain user even though the write list names VELTDOM\dom0.
TEST_F(DomainMember, WithoutTheDomainNoDomainUserIsPushed) {
  // Samba stopped: the stores hold no domain user, and the lists' domain
  // entries are not the store's users.
  root_.writeFile("/etc/veltinfo.conf", "runsamba=\"no\"\ncodepage=\"enu\"\n");
  root_.writeFile("/usr/velt/etc/smb.conf",
                  std::string(kGlobal) + "[a]\n\tpath = /volume1/a\n\twrite list = VELTDOM\\dom0,user0000\n");
  auto result = root_.runBody([] {
    VLIBSZLIST *listed = PslVLIBSzListAlloc(512);
    STORE_CHECK(VELTUserEnum(&listed, VELT_USER_ENUM_DOMAIN) == 0);
    STORE_CHECK(VELTUserPushDUserUsed(&listed) == 0);
    VLIBSzListFree(listed);
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

TEST_F(DomainMember, ALocalRenameLeavesEveryDomainNameAsItWas) {
  // Every list names user0000 both with and without the domain prefix, so the checks below can
  // tell whether only the local name followed the rename.
  root_.writeFile(
      "/usr/velt/etc/smb.conf",
      std::string(kGlobal) +
          "[a]\n\tpath = /volume1/a\n\tinvalid users = VELTDOM\\user0000\n"
          "\twrite list = user0000,VELTDOM\\dom0,@VELTDOM\\grp0\n\tread list = VELTDOM\\user0000,user0010\n");
  root_.makeFolder("/volume1/a");
  auto result = root_.runBody([] {
    VELTUSER *user = nullptr;
    STORE_CHECK(VELTUserGet("user0000", &user) == 0);
    user->szName = const_cast<char *>("renamed");
    int renamed = VELTUserSet("user0000", user);
    VELTUserFree(user);
    STORE_CHECK(renamed == 0);
    // A domain user is not the appliance's to rename.
    VELTUSER *domainUser = nullptr;
    STORE_CHECK(VELTUserGet("VELTDOM\\dom0", &domainUser) == 0);
    domainUser->szName = const_cast<char *>("VELTDOM\\other");
    int refused = VELTUserSet("VELTDOM\\dom0", domainUser);
    VELTUserFree(domainUser);
    STORE_CHECK(refused == -1);
    VLIBSZLIST *pushed = PslVLIBSzListAlloc(512);
    // Only VELTDOM\dom0 is still pushed from the write list after the local rename and the refused
    // domain rename.
    STORE_CHECK(VELTUserPushDUserUsed(&pushed) == 1);
    VLIBSzListFree(pushed);
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  std::string smbConf = root_.readFile("/usr/velt/etc/smb.conf");
  // The dump frames every list with "nobody".
  for (const char *line : {"\tinvalid users=nobody,VELTDOM\\user0000,nobody\n",
                           "\twrite list=nobody,renamed,VELTDOM\\dom0,@VELTDOM\\grp0,nobody\n",
                           "\tread list=nobody,VELTDOM\\user0000,user0010,nobody\n"})
    EXPECT_NE(smbConf.find(line), std::string::npos) << line << smbConf;
  std::string groups = root_.readFile("/etc/group");
  // Only the bare local entry of mixed changes; the domain entry with the same account name keeps
  // its name.
  EXPECT_NE(groups.find("\nmixed:x:65537:VELTDOM\\dom1,VELTDOM\\user0000,renamed\n"), std::string::npos) << groups;
  EXPECT_NE(groups.find("\nstaff:x:65536:user0010,VELTDOM\\dom2\n"), std::string::npos) << groups;
  EXPECT_EQ(root_.readFile("/usr/velt/etc/private/domain_user").find("other"), std::string::npos);
  // The rewritten group file must still pass the group checker with no complaints.
  EXPECT_EQ(GrpckComplaints(root_), std::vector<std::string>{}) << groups;
  // Samba's testparm must accept the rewritten configuration. Its output is discarded, and system
  // returns 0 only when testparm exits with status 0.
  std::string testparm =
      "testparm -s " + ShellQuoted(root_.hostPath("/usr/velt/etc/smb.conf").string()) + " >/dev/null 2>&1";
  EXPECT_EQ(system(testparm.c_str()), 0) << smbConf;
}

}  // namespace
