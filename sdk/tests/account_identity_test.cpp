// Which account a name reaches: two names that share an upper-cased form
// but differ under simple case folding ("admın" and "admin", "STRASSE" and
// "straße") are two names, as they are to every reader that compares bytes;
// and system accounts keep their names and homes. pwck and grpck read the
// files each change leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "generated_user_files.h"
#include "account_calls.h"
#include "velt/account.h"
#include "velt/group.h"

namespace {

constexpr const char *kStrasse =
    "stra\xC3\x9F"
    "e";
constexpr const char *kDotlessAdmin = "adm\xC4\xB1n";  // dotless i
constexpr const char *kDotlessIt = "\xC4\xB1t";
constexpr const char *kGroups = "root:x:0:\nusers:x:100:\nit:x:65536:user0000\n";

class AccountIdentity : public GeneratedUserFiles {
 protected:
  AccountIdentity() : GeneratedUserFiles(12, 0) {}
  void SetUp() override {
    GeneratedUserFiles::SetUp();
    root_.writeFile("/etc/group", kGroups);
    root_.writeFile("/etc/group_desc", "");
  }
  void ExpectRealReadersAccept(const char *what) {
    std::string pwck = "pwck -r -q --badname '" + root_.hostPath("/etc/passwd").string() + "' '" +
                       root_.hostPath("/etc/shadow").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(system(pwck.c_str()), 0) << what << "\n" << root_.readFile("/etc/passwd");
    EXPECT_EQ(GrpckComplaints(root_), std::vector<std::string>{}) << what << "\n" << root_.readFile("/etc/group");
  }
};

// The stored user named stored, written back under oldName as newName.
int ChangeUser(const char *stored, const char *oldName, const char *newName) {
  VELTUSER *user = nullptr;
  if (VELTUserGet(stored, &user) != 0) return -1;
  user->szName = const_cast<char *>(newName);
  int result = VELTUserSet(oldName, user);
  VELTUserFree(user);
  return result;
}

int ReadUser(const char *name, std::string *stored) {
  VELTUSER *user = nullptr;
  int result = VELTUserGet(name, &user);
  if (result == 0) *stored = user->szName;
  VELTUserFree(user);
  return result;
}

int ReadHashes(const char *name) {
  char lm[VELT_SMB_HASH_BUFFER], nt[VELT_SMB_HASH_BUFFER];
  return VELTUserGetSmbPasswd(name, lm, sizeof lm, nt, sizeof nt);
}

int ReadGroup(const char *name, std::string *stored) {
  VELTGROUP *group = nullptr;
  int result = VELTGroupGet(name, &group);
  if (result == 0) *stored = group->szName;
  VELTGroupFree(group);
  return result;
}

int RenameGroup(const char *oldName, const char *newName) {
  VELTGROUP *group = nullptr;
  if (VELTGroupGet("it", &group) != 0) return -1;
  group->szName = const_cast<char *>(newName);
  int result = VELTGroupSet(oldName, group);
  VELTGroupFree(group);
  return result;
}

struct NameCase {
  const char *what;
  std::function<int(std::string *answered)> call;
  VLIBERRCODE code;                // 0: the call succeeds
  const char *answered = nullptr;  // the name a successful read answers with
};

TEST_F(AccountIdentity, ANameReachesOnlyTheAccountItFoldsTo) {
  const NameCase cases[] = {
      {"read in other letter case", [](std::string *s) { return ReadUser("ADMIN", s); }, 0, "admin"},
      {"read with a dotless i", [](std::string *s) { return ReadUser(kDotlessAdmin, s); }, VLIB_ERR_USER_NOT_FOUND},
      {"read of a sharp s as SS", [](std::string *s) { return ReadUser("STRASSE", s); }, VLIB_ERR_USER_NOT_FOUND},
      {"read of a sharp s in capitals",
       [](std::string *s) {
         return ReadUser(
             "STRA\xC3\x9F"
             "E",
             s);
       },
       0, kStrasse},
      {"hashes with a dotless i", [](std::string *) { return ReadHashes(kDotlessAdmin); }, VLIB_ERR_USER_NOT_FOUND},
      {"hashes in other letter case", [](std::string *) { return ReadHashes("Admin"); }, 0},
      {"create a name of another's form", [](std::string *) { return CreateUser("STRASSE"); }, VLIB_ERR_USER_EXISTS},
      {"rename to a dotless i", [](std::string *) { return ChangeUser("admin", "admin", kDotlessAdmin); },
       VLIB_ERR_USER_EXISTS},
      {"rename from a dotless i", [](std::string *) { return ChangeUser("admin", kDotlessAdmin, "boss"); },
       VLIB_ERR_USER_NOT_FOUND},
      {"rename to a sharp s as SS", [](std::string *) { return ChangeUser(kStrasse, kStrasse, "STRASSE"); },
       VLIB_ERR_USER_EXISTS},
      {"group read with a dotless i", [](std::string *s) { return ReadGroup(kDotlessIt, s); },
       VLIB_ERR_GROUP_NOT_FOUND},
      {"group read in capitals", [](std::string *s) { return ReadGroup("IT", s); }, 0, "it"},
      {"group rename to a dotless i", [](std::string *) { return RenameGroup("it", kDotlessIt); },
       VLIB_ERR_GROUP_EXISTS},
      {"group rename from a dotless i", [](std::string *) { return RenameGroup(kDotlessIt, "ops"); },
       VLIB_ERR_GROUP_NOT_FOUND},
  };
  ExpectBody([] { return CreateUser(kStrasse) == 0 ? 0 : 1; });
  const std::string passwd = root_.readFile("/etc/passwd"), group = root_.readFile("/etc/group");
  for (const NameCase &c : cases) {
    ExpectBody([&c] {
      std::string answered;
      VLIBErrSetCode(0);
      int result = c.call(&answered);
      if (c.code == 0) {
        STORE_CHECK(result == 0);
        STORE_CHECK(c.answered == nullptr || answered == c.answered);
      } else {
        STORE_CHECK(result == -1 && VLIBErrGet() == c.code);
      }
      return 0;
    });
    if (c.code != 0) {
      EXPECT_EQ(root_.readFile("/etc/passwd"), passwd) << c.what;
      EXPECT_EQ(root_.readFile("/etc/group"), group) << c.what;
    }
  }
  ExpectRealReadersAccept("after the refusals");
  // A change in letter case alone still renames.
  ExpectBody([] { return ChangeUser("admin", "admin", "Admin") == 0 && RenameGroup("it", "IT") == 0 ? 0 : 1; });
  EXPECT_NE(root_.readFile("/etc/passwd").find("\nAdmin:x:1024:"), std::string::npos) << root_.readFile("/etc/passwd");
  EXPECT_NE(root_.readFile("/etc/group").find("\nIT:x:65536:"), std::string::npos) << root_.readFile("/etc/group");
  ExpectRealReadersAccept("after the letter-case renames");
}

struct SystemCase {
  const char *what;
  const char *stored, *newName;
  VLIBERRCODE code;  // 0: the change is made
};

TEST_F(AccountIdentity, SystemAccountsKeepTheirNamesAndHomes) {
  const SystemCase cases[] = {
      {"root in capitals", "root", "Root", VLIB_ERR_USER_UNDELETABLE},
      {"nobody in capitals", "nobody", "NOBODY", VLIB_ERR_USER_UNDELETABLE},
      {"daemon to another name", "daemon", "daemon2", VLIB_ERR_USER_UNDELETABLE},
      {"root unchanged", "root", "root", 0},
      {"nobody unchanged", "nobody", "nobody", 0},
  };
  for (const SystemCase &c : cases) {
    InstallUserFiles(root_, files_);
    ExpectBody([&c] {
      VLIBErrSetCode(0);
      int result = ChangeUser(c.stored, c.stored, c.newName);
      STORE_CHECK(result == (c.code == 0 ? 0 : -1));
      STORE_CHECK(c.code == 0 || VLIBErrGet() == c.code);
      return 0;
    });
    std::string passwd = root_.readFile("/etc/passwd");
    if (c.code != 0) {
      EXPECT_EQ(passwd, files_.passwd) << c.what;
    }
    EXPECT_NE(passwd.find("root:x:0:0:root:/root:/bin/sh\n"), std::string::npos) << c.what << "\n" << passwd;
    EXPECT_NE(passwd.find("\nnobody:x:99:"), std::string::npos) << c.what << "\n" << passwd;
    EXPECT_NE(passwd.find(":/nonexistent:"), std::string::npos) << c.what << "\n" << passwd;
    EXPECT_NE(root_.readFile("/etc/shadow").find("root:"), std::string::npos) << c.what;
    ExpectRealReadersAccept(c.what);
  }
}

}  // namespace
