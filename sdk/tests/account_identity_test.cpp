// Which account a name reaches: two names that share an upper-cased form
// but differ under simple case folding ("admın" and "admin", "STRASSE" and
// "straße") are two names, as they are to every reader that compares bytes;
// and system accounts keep their names and homes. pwck and grpck read the
// files each change leaves.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

#include "generated_user_files.h"
#include "account_calls.h"
#include "velt/account.h"
#include "velt/group.h"
#include "vlib/str.h"

namespace {

constexpr const char *kStrasse =
    "stra\xC3\x9F"
    "e";
constexpr const char *kDotlessAdmin = "adm\xC4\xB1n";  // dotless i
// The group counterpart of kDotlessAdmin, differing from the group "it" in kGroups only by that
// letter.
constexpr const char *kDotlessIt = "\xC4\xB1t";
// Group "it" at gid 65536 holds user0000; the group cases read and rename it, and IdsAreGuarded
// later adds "it1" sharing its gid.
constexpr const char *kGroups = "root:x:0:\nusers:x:100:\nit:x:65536:user0000\n";

// SetUp replaces the group files with known text, so every group case starts from "it" alone under
// gid 65536.
class AccountIdentity : public GeneratedUserFiles {
 protected:
  AccountIdentity() : GeneratedUserFiles(12, 0) {}
  void SetUp() override {
    GeneratedUserFiles::SetUp();
    root_.writeFile("/etc/group", kGroups);
    root_.writeFile("/etc/group_desc", "");
  }
  // Runs pwck read-only and quiet on the host copies of passwd and shadow; system returns 0 only
  // when pwck exits 0. grpck must report nothing for the group file. `what` labels which step left
  // the files.
  void ExpectRealReadersAccept(const char *what) {
    std::string pwck = "pwck -r -q --badname " + ShellQuoted(root_.hostPath("/etc/passwd").string()) + " " +
                       ShellQuoted(root_.hostPath("/etc/shadow").string()) + " >/dev/null 2>&1";
    EXPECT_EQ(system(pwck.c_str()), 0) << what << "\n" << root_.readFile("/etc/passwd");
    EXPECT_EQ(GrpckComplaints(root_), std::vector<std::string>{}) << what << "\n" << root_.readFile("/etc/group");
  }
};

// The stored user named stored, written back under oldName as newName.
int ChangeUser(const char *stored, const char *oldName, const char *newName) {
  VELTUSER *user = nullptr;
  if (VELTUserGet(stored, &user) != 0) return -1;
  user->szName = const_cast<char *>(newName);
  // oldName, not stored, picks the record the write replaces. "rename from a dotless i" reads
  // admin but writes under kDotlessAdmin, which no record holds, so the call must fail with
  // user-not-found.
  int result = VELTUserSet(oldName, user);
  VELTUserFree(user);
  return result;
}

// The stored name is copied out only on success, so a case can check which account a spelling
// reached, e.g. "ADMIN" answering "admin".
int ReadUser(const char *name, std::string *stored) {
  VELTUSER *user = nullptr;
  int result = VELTUserGet(name, &user);
  if (result == 0) *stored = user->szName;
  VELTUserFree(user);
  return result;
}

// Only the result matters; the hashes are discarded.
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
  // The record read is always "it", whatever oldName is; oldName only selects the record replaced,
  // which is how "group rename from a dotless i" reaches a name nothing holds.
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
  // nullptr leaves the answered name unchecked, as for calls that answer no name.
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
  // The kStrasse user must exist before the cases, or the "STRASSE" create and rename cases would
  // have no other-form account to collide with.
  ExpectBody([] { return CreateUser(kStrasse) == 0 ? 0 : 1; });
  // Snapshots taken after that creation, so each refusal is compared with the files as the cases
  // found them.
  const std::string passwd = root_.readFile("/etc/passwd"), group = root_.readFile("/etc/group");
  for (const NameCase &c : cases) {
    ExpectBody([&c] {
      std::string answered;
      // Cleared so that a code left by an earlier call cannot satisfy the check of a failing one.
      VLIBErrSetCode(0);
      int result = c.call(&answered);
      if (c.code == 0) {
        STORE_CHECK(result == 0);
        STORE_CHECK(c.answered == nullptr || answered == c.answered);
      } else {
        // A refusal must both return -1 and set exactly the expected code.
        STORE_CHECK(result == -1 && VLIBErrGet() == c.code);
      }
      return 0;
    });
    // Only refusals are checked byte for byte; the succeeding cases are reads and write nothing
    // either.
    if (c.code != 0) {
      EXPECT_EQ(root_.readFile("/etc/passwd"), passwd) << c.what;
      EXPECT_EQ(root_.readFile("/etc/group"), group) << c.what;
    }
  }
  ExpectRealReadersAccept("after the refusals");
  // A change in letter case alone still renames.
  ExpectBody([] { return ChangeUser("admin", "admin", "Admin") == 0 && RenameGroup("it", "IT") == 0 ? 0 : 1; });
  // The leading newline anchors the match to the start of a line, so "Admin" must be the account
  // name field rather than text inside another field.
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
    // Reinstalled for each case, so an accepted unchanged write cannot carry into the next case's
    // comparison.
    InstallUserFiles(root_, files_);
    ExpectBody([&c] {
      VLIBErrSetCode(0);
      int result = ChangeUser(c.stored, c.stored, c.newName);
      // A change listed with code 0 must return 0, any other must return -1.
      STORE_CHECK(result == (c.code == 0 ? 0 : -1));
      STORE_CHECK(c.code == 0 || VLIBErrGet() == c.code);
      return 0;
    });
    std::string passwd = root_.readFile("/etc/passwd");
    if (c.code != 0) {
      // A refused change leaves passwd exactly as installed.
      EXPECT_EQ(passwd, files_.passwd) << c.what;
    }
    // Whatever the outcome, root's whole line, nobody at uid 99 and a home of "/nonexistent" must
    // still be present.
    EXPECT_NE(passwd.find("root:x:0:0:root:/root:/bin/sh\n"), std::string::npos) << c.what << "\n" << passwd;
    EXPECT_NE(passwd.find("\nnobody:x:99:"), std::string::npos) << c.what << "\n" << passwd;
    EXPECT_NE(passwd.find(":/nonexistent:"), std::string::npos) << c.what << "\n" << passwd;
    EXPECT_NE(root_.readFile("/etc/shadow").find("root:"), std::string::npos) << c.what;
    ExpectRealReadersAccept(c.what);
  }
}

// A name an older build stored is renamed by the call only where the
// completion of a killed call would rename it too: "o'neil" is, "@ops"
// (which the share lists read as a group) and a name with a tab (which
// the rename record cannot hold) are not: 0x0D00, nothing written.
TEST_F(AccountIdentity, NamesOfAnOlderRuleAreRenamedOnlyWhereTheCompletionWould) {
  struct OldNameCase {
    const char *stored, *newName;
    bool renamed;
  };
  // Only the first case is renamed; the other two must fail with 0x0D00.
  const OldNameCase cases[] = {{"o'neil", "oneil", true}, {"@ops", "ops", false}, {"tab\tbed", "tabbed", false}};
  for (const OldNameCase &c : cases) {
    InstallUserFiles(root_, files_);
    for (const char *path : {"/etc/passwd", "/etc/shadow", "/etc/veltuser.conf", "/usr/velt/etc/private/smbpasswd"}) {
      std::string text = root_.readFile(path);
      // The +1 skips the newline, and 8 is the length of "user0000": "\nuser0000:x:" becomes
      // "\no'neil:x:" in each of the four files.
      text.replace(text.find("\nuser0000:") + 1, 8, c.stored);
      root_.writeFile(path, text);
    }
    root_.writeFile("/etc/group", "root:x:0:\nusers:x:100:\nit:x:65536:" + std::string(c.stored) + "\n");
    const std::string passwd = root_.readFile("/etc/passwd");
    ExpectBody([&c] {
      VLIBErrSetCode(0);
      int result = ChangeUser(c.stored, c.stored, c.newName);
      STORE_CHECK(result == (c.renamed ? 0 : -1));
      STORE_CHECK(c.renamed || VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
      return 0;
    });
    if (c.renamed) {
      EXPECT_NE(root_.readFile("/etc/passwd").find("\n" + std::string(c.newName) + ":"), std::string::npos) << c.stored;
      EXPECT_NE(root_.readFile("/etc/group").find("\nit:x:65536:" + std::string(c.newName) + "\n"), std::string::npos)
          << c.stored;
      ExpectRealReadersAccept(c.stored);
    } else {
      EXPECT_EQ(root_.readFile("/etc/passwd"), passwd) << c.stored;
    }
    // After a completed or a refused call, neither rename record file is left.
    EXPECT_FALSE(root_.exists("/etc/veltaccount.rename")) << c.stored;
    EXPECT_FALSE(root_.exists("/etc/veltaccount.rename.refused")) << c.stored;
  }
}

// The stored user name written back with uid and gid.
int SetUserIds(const char *name, int uid, int gid) {
  VELTUSER *user = nullptr;
  if (VELTUserGet(name, &user) != 0) return -1;
  user->uid = uid;
  user->gid = gid;
  int result = VELTUserSet(name, user);
  VELTUserFree(user);
  return result;
}

// gid defaults to -1, the next free one. No old name is passed to the set, which is how the cases
// add a new user; a failed allocation yields -1.
int CreateUserWithUid(const char *name, int uid, int gid = -1) {
  VELTUSER *user = nullptr;
  int result = VELTUserAlloc(&user, name, "password", uid, gid, "", nullptr, nullptr, -1, 0, "", 0) == 0
                   ? VELTUserSet(nullptr, user)
                   : -1;
  VELTUserFree(user);
  return result;
}

int SetGroupGid(const char *name, int gid) {
  VELTGROUP *group = nullptr;
  if (VELTGroupGet(name, &group) != 0) return -1;
  group->gid = gid;
  int result = VELTGroupSet(name, group);
  VELTGroupFree(group);
  return result;
}

int CreateGroup(const char *name, int gid) {
  const char *const members[] = {nullptr};
  VELTGROUP *group = nullptr;
  // The member list holds only its nullptr terminator, so the group starts empty.
  int result = VELTGroupAlloc2(&group, name, gid, members) == 0 ? VELTGroupSet(nullptr, group) : -1;
  VELTGroupFree(group);
  return result;
}

struct IdCase {
  const char *what;
  std::function<int()> call;
  bool allowed;
};

// Root alone holds id 0 (as a uid or a user's primary gid), the system's
// accounts keep their ids (groups below gid 65536), no id is below -1 (-1
// asks for the next free one), and no two users share a uid; groups may
// share a gid. A refused change fails with 0x0D00 and writes nothing. alice
// and bob hold uids 1500 and 1501.
TEST_F(AccountIdentity, IdsAreGuarded) {
  const IdCase cases[] = {
      {"root given uid 1500", [] { return SetUserIds("root", 1500, 0); }, false},
      {"root given gid 100", [] { return SetUserIds("root", 0, 100); }, false},
      {"daemon given uid 1600", [] { return SetUserIds("daemon", 1600, -1); }, false},
      {"alice given uid 0", [] { return SetUserIds("alice", 0, 100); }, false},
      {"alice given bob's uid", [] { return SetUserIds("alice", 1501, 100); }, false},
      {"alice given daemon's uid", [] { return SetUserIds("alice", 1, 100); }, false},
      {"new user toor with uid 0", [] { return CreateUserWithUid("toor", 0); }, false},
      {"new user with bob's uid", [] { return CreateUserWithUid("carol", 1501); }, false},
      {"group it given gid 0", [] { return SetGroupGid("it", 0); }, false},
      {"new group with gid 0", [] { return CreateGroup("wheel", 0); }, false},
      {"group users given another gid", [] { return SetGroupGid("users", 65600); }, false},
      {"group root given another gid", [] { return SetGroupGid("root", 65601); }, false},
      {"alice given uid -2", [] { return SetUserIds("alice", -2, 100); }, false},
      {"alice given the least uid", [] { return SetUserIds("alice", INT_MIN, 100); }, false},
      {"new user with uid -5", [] { return CreateUserWithUid("carol", -5); }, false},
      {"alice given gid -2", [] { return SetUserIds("alice", -1, -2); }, false},
      {"alice given gid 0", [] { return SetUserIds("alice", -1, 0); }, false},
      {"new user with gid 0", [] { return CreateUserWithUid("carol", -1, 0); }, false},
      {"group it given gid -2", [] { return SetGroupGid("it", -2); }, false},
      {"new group with gid -2", [] { return CreateGroup("wheel", -2); }, false},
      {"new group at gid 2000", [] { return CreateGroup("team", 2000); }, true},
      {"group team, a system group, given another gid", [] { return SetGroupGid("team", 65800); }, false},
      {"root unchanged", [] { return SetUserIds("root", 0, 0); }, true},
      {"root with gid -1", [] { return SetUserIds("root", -1, -1); }, true},
      {"alice given a free uid", [] { return SetUserIds("alice", 2000, 100); }, true},
      {"new user with an allocated uid", [] { return CreateUserWithUid("dave", -1); }, true},
      {"new group sharing the gid of it", [] { return CreateGroup("it1", 65536); }, true},
      {"group it given a free gid", [] { return SetGroupGid("it", 65700); }, true},
  };
  ExpectBody([] { return CreateUserWithUid("alice", 1500) == 0 && CreateUserWithUid("bob", 1501) == 0 ? 0 : 1; });
  for (const IdCase &c : cases) {
    // Taken before each case, so an earlier accepted change is part of the baseline a refusal must
    // keep.
    const std::string passwd = root_.readFile("/etc/passwd"), shadow = root_.readFile("/etc/shadow"),
                      group = root_.readFile("/etc/group");
    ExpectBody([&c] {
      VLIBErrSetCode(0);
      int result = c.call();
      STORE_CHECK(result == (c.allowed ? 0 : -1));
      // Every refused id change reports 0x0D00, whatever rule refused it.
      STORE_CHECK(c.allowed || VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
      return 0;
    });
    if (!c.allowed) {
      EXPECT_EQ(root_.readFile("/etc/passwd"), passwd) << c.what;
      EXPECT_EQ(root_.readFile("/etc/shadow"), shadow) << c.what;
      EXPECT_EQ(root_.readFile("/etc/group"), group) << c.what;
    }
  }
  std::string passwd = root_.readFile("/etc/passwd");
  // After all the cases, root still holds uid and gid 0, bob keeps 1501 and "it1" shares gid 65536
  // with "it".
  EXPECT_NE(passwd.find("root:x:0:0:"), std::string::npos) << passwd;
  EXPECT_NE(passwd.find("\nalice:x:2000:100:"), std::string::npos) << passwd;
  EXPECT_NE(passwd.find("\nbob:x:1501:100:"), std::string::npos) << passwd;
  EXPECT_NE(root_.readFile("/etc/group").find("\nit1:x:65536:"), std::string::npos) << root_.readFile("/etc/group");
  ExpectRealReadersAccept("after the id changes");
}

// A call of many records applies those allowed and reports the first
// refused record's code.
TEST_F(AccountIdentity, ManyRecordsReportTheFirstRefusal) {
  ExpectBody([] { return CreateUserWithUid("alice", 1500) == 0 && CreateUserWithUid("bob", 1501) == 0 ? 0 : 1; });
  ExpectBody([] {
    VELTUSER *alice = nullptr, *bob = nullptr, *taken = nullptr;
    // Both read back whole, so the set below writes each record with only the one field changed.
    STORE_CHECK(VELTUserGet("alice", &alice) == 0 && VELTUserGet("bob", &bob) == 0);
    STORE_CHECK(VELTUserAlloc(&taken, "admin", "password", -1, -1, "", nullptr, nullptr, -1, 0, "", 0) == 0);
    alice->uid = 0;
    bob->szDesc = const_cast<char *>("changed");
    // alice refused for her uid (0x0D00), then a new "admin" for its name (0x1C00).
    const char *oldNames[] = {"alice", "bob", nullptr};
    // oldNames ends after bob, so the third record, taken, has no old name and is treated as a new
    // user.
    VELTUSER *users[] = {alice, bob, taken};
    int result = VELTUserSetMany(oldNames, users, 3);
    // Taken at once, before the three frees run.
    VLIBERRCODE code = VLIBErrGet();
    VELTUserFree(alice);
    VELTUserFree(bob);
    VELTUserFree(taken);
    // The call as a whole returns 0 although two records were refused, and the code is alice's
    // 0x0D00, not the 0x1C00 of the later "admin".
    STORE_CHECK(result == 0);
    STORE_CHECK(code == VLIB_ERR_BAD_PARAMETER);
    return 0;
  });
  std::string passwd = root_.readFile("/etc/passwd");
  // alice keeps uid 1500 since her record was refused, while bob's description was written.
  EXPECT_NE(passwd.find("\nalice:x:1500:100:"), std::string::npos) << passwd;
  EXPECT_NE(passwd.find("\nbob:x:1501:100:changed:"), std::string::npos) << passwd;
  ExpectRealReadersAccept("after the call of many records");
}

}  // namespace
