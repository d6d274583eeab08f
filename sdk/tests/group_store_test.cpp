// The group store in a throwaway appliance root on generated appliance
// files: build rules, dumps that give the files back byte for byte, single
// groups written, renamed and deleted, free gids, name rules and the
// valid-user lists. Debian's grpck reads what the dumps write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "group_fixture.h"
#include "store_body.h"
#include "store_compare.h"
#include "velt/group.h"
#include "velt/store.h"
#include "velt/user.h"
#include "vlib/unicode.h"

namespace {

using approot::ApplianceRoot;

// The group text stored under a key, "" when none.
std::string StoredText(VELTGROUPDB *handle, const char *key) {
  // Keys are stored with their terminating NUL, so the length passed is strlen + 1; the value is
  // read as a NUL-terminated string and its size is not used.
  void *value = nullptr;
  int size = 0;
  std::string text;
  if (VELTBDbGet(handle->pGRPName, key, static_cast<int>(strlen(key)) + 1, &value, &size) == 0)
    text = static_cast<char *>(value);
  // On a failed get, value stays null and free of a null pointer does nothing, so this runs on
  // both paths.
  free(value);
  return text;
}

// The gid the store keeps under its current-gid key, or -1 when that record is missing; memcpy
// copies the int out of the returned bytes without assuming their alignment.
int CurrentGid(VELTGROUPDB *handle) {
  void *value = nullptr;
  int size = 0, gid = -1;
  if (VELTBDbGet(handle->pGRPGID, VELT_BDB_KEY_CURRENT_GID, VELT_BDB_KEY_CURRENT_GID_LENGTH, &value, &size) == 0)
    memcpy(&gid, value, sizeof gid);
  free(value);
  return gid;
}

class GroupStore : public testing::Test {
 protected:
  // Users come first because the group fixture is generated from them, and the user files are
  // installed before the group files they are checked against.
  void SetUp() override {
    users_ = userfixture::Generate(40, 3, false);
    groups_ = groupfixture::Generate(users_, 300, 30, 4);
    InstallUserFiles(root_, users_);
    InstallGroupFiles();
  }
  void InstallGroupFiles() {
    root_.writeFile("/etc/group", groups_.group);
    root_.writeFile("/etc/group_desc", groups_.groupDesc);
    root_.writeFile("/usr/velt/etc/private/domain_group", groups_.domainGroupList);
  }
  // The exit status of the body becomes the test result, with its standard error printed on
  // failure.
  void ExpectBody(const std::function<int()> &body) {
    auto result = root_.runBody(body);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  }
  // Runs body on the open default store, then dumps and checks that the
  // store equals a fresh build of what it wrote.
  void ExpectChange(const std::function<int(VELTGROUPDB *)> &body) {
    ExpectBody([&body] {
      VELTGROUPDB *handle = VELTGroupDBOpen();
      STORE_CHECK(handle != nullptr);
      int failed = body(handle);
      // A non-zero result from the body skips the dump and the rebuild check and is returned as
      // the exit status.
      if (failed != 0) return failed;
      STORE_CHECK(VELTGroupDBDump(handle) == 0);
      // Zero here means the store sees the files it just dumped as unchanged, so no rebuild
      // follows; a changed file gives 1, as the late-group test shows.
      STORE_CHECK(VELTGroupDBCheckAndRebuild(&handle) == 0);
      STORE_CHECK(EqualsFreshBuild(handle));
      VELTGroupDBClose(handle);
      return 0;
    });
  }
  // The dumped files must equal the fixture's own rendering of its groups, and neither temporary
  // file may be left behind.
  void ExpectFiles() {
    EXPECT_EQ(root_.readFile("/etc/group"), groupfixture::GroupText(groups_.groups, groups_.currentGid));
    EXPECT_EQ(root_.readFile("/etc/group_desc"), groupfixture::GroupDescText(groups_.groups));
    EXPECT_FALSE(root_.exists("/etc/group_tmp"));
    EXPECT_FALSE(root_.exists("/etc/group_desc.tmp"));
  }
  void ExpectGrpckAccepts() { EXPECT_EQ(GrpckComplaints(root_), std::vector<std::string>{}); }
  ApplianceRoot root_;
  userfixture::Files users_;
  groupfixture::Files groups_;
};

TEST_F(GroupStore, FirstOpenBuildsTheStoreAndADumpGivesTheFilesBack) {
  ExpectChange([](VELTGROUPDB *handle) {
    char name[VELT_GROUP_KEY_MAX];
    // Lookups go by the upper-cased key, and name receives the spelling stored in the file.
    STORE_CHECK(VELTGroupDBCheckExists(handle,
                                       "VERKAUF\xC3\x89"
                                       "1",
                                       10, name, sizeof name) == 1);
    STORE_CHECK(strcmp(name,
                       "verkauf\xC3\xA9"
                       "1") == 0);
    // A group from the domain list is found under its upper-cased key and is stored with gid -1
    // and no members.
    STORE_CHECK(VELTGroupDBCheckExists(handle, "VELTDOM\\GRP2", 12, nullptr, 0) == 1);
    STORE_CHECK(StoredText(handle, "VELTDOM\\GRP2") == "VELTDOM\\grp2:x:-1:");
    return 0;
  });
  ExpectFiles();
  ExpectGrpckAccepts();
  struct stat status {};
  // The store's name database is created under /tmp with mode 0644.
  ASSERT_EQ(stat(root_.hostPath("/tmp/.db.group.name.0957").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(GroupStore, DumpKeepsTheOwnerAndModeOfTheFiles) {
  // A mode that differs from the default proves the dump copies the existing mode instead of
  // setting its own.
  ASSERT_EQ(chmod(root_.hostPath("/etc/group_desc").c_str(), 0640), 0);
  ExpectChange([](VELTGROUPDB *) { return 0; });
  struct stat status {};
  ASSERT_EQ(stat(root_.hostPath("/etc/group_desc").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  ASSERT_EQ(stat(root_.hostPath("/etc/group").c_str(), &status), 0);
  // The group file, whose mode was left alone, keeps 0644 after the same dump.
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(GroupStore, ChangedGroupFileRebuildsAndAnotherProcessReopens) {
  ExpectBody([] {
    VELTGROUPDB *held = VELTGroupDBOpen();
    STORE_CHECK(held != nullptr);
    // The append changes the group file behind the first, still open handle.
    FILE *group = fopen("/etc/group", "a");
    fputs("late:x:90000:admin\n", group);
    fclose(group);
    // A second open on the changed file already finds the new group.
    VELTGROUPDB *other = VELTGroupDBOpen();
    STORE_CHECK(other != nullptr && VELTGroupDBCheckExists(other, "LATE", 4, nullptr, 0) == 1);
    VELTGroupDBClose(other);
    // The held handle notices the change once (1, rebuilt) and then reports the store up to date
    // (0).
    STORE_CHECK(VELTGroupDBCheckAndRebuild(&held) == 1);
    STORE_CHECK(VELTGroupDBCheckAndRebuild(&held) == 0);
    STORE_CHECK(StoredText(held, "LATE") == "late:x:90000:admin");
    VELTGroupDBClose(held);
    return 0;
  });
}

TEST_F(GroupStore, EmptyDescriptionFileBuildsAndDumps) {
  // An empty description file is a valid input, unlike a missing one, which the build cases
  // refuse.
  root_.writeFile("/etc/group_desc", "");
  ExpectChange([](VELTGROUPDB *) { return 0; });
  // The dump then writes every group without a description, so the expectation drops them too.
  for (auto &group : groups_.groups) group.description.clear();
  ExpectFiles();
}

// One "/etc/group" (behind the fixture's index line) and what the build
// makes of it.
struct BuildCase {
  // Shown in the failure message to name the case.
  const char *name;
  const char *groupFile;
  const char *descFile;  // nullptr: the file is missing
  // 0 for a build that opens, -1 for one that must fail with VLIBErrGet equal to code.
  int result;
  int code;  // of a failed build
  // key is an upper-cased lookup key and stored the exact record text expected under it; "" means
  // no record.
  const char *key, *stored;
  // The value read back under the current-gid key after the build.
  int currentGid;
};

class GroupStoreBuild : public testing::TestWithParam<BuildCase> {};

TEST_P(GroupStoreBuild, ReadsTheTextFiles) {
  const BuildCase &c = GetParam();
  ApplianceRoot root;
  // Alice and bob are added by hand so member lists can name known users.
  userfixture::Files users = userfixture::Generate(0, 1, false);
  users.passwd +=
      "alice:x:2001:100::/var/services/homes/alice:/bin/sh\nbob:x:2002:100::/var/services/homes/bob:/bin/sh\n";
  InstallUserFiles(root, users);
  root.writeFile("/etc/group", c.groupFile);
  if (c.descFile != nullptr) root.writeFile("/etc/group_desc", c.descFile);
  // One domain group, so every build also stores a domain entry.
  root.writeFile("/usr/velt/etc/private/domain_group", "VELTDOM\\staff:513\n");
  auto result = root.runBody([&c] {
    VELTGROUPDB *handle = nullptr;
    int opened = VELTGroupDBOpenFile(&handle, VELT_GROUP_DB_PREFIX);
    if (c.result != 0) {
      // A failed build must report -1 together with the expected error code.
      STORE_CHECK(opened == -1 && VLIBErrGet() == c.code);
      return 0;
    }
    // A successful first build of a fresh root returns 1.
    STORE_CHECK(opened == 1);
    STORE_CHECK(StoredText(handle, c.key) == c.stored);
    STORE_CHECK(CurrentGid(handle) == c.currentGid);
    VELTGroupDBClose(handle);
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << c.name << ": " << result.standardError;
}

// In the first case nobody, the unknown ghost and the repeated ALICE are dropped and Bob is stored
// as bob; a line without three colons is skipped while the next line is kept; an index line sets
// the current gid to 70000 although sales is 65540, while an index of 12 is overridden by the
// highest gid, 65540.
INSTANTIATE_TEST_SUITE_P(
    Rules, GroupStoreBuild,
    testing::Values(
        BuildCase{"stored spellings, nobody, repeats and unknown names", "admin:x:101:alice,nobody,Bob,ALICE,ghost\n",
                  "", 0, 0, "ADMIN", "admin:x:101:alice,bob", 101},
        BuildCase{"group entry in a member list", "admin:x:101:alice,@staff\n", "", -1, 0x4000, "", "", 0},
        BuildCase{"gid that is no number", "admin:x:abc:alice\n", "", -1, 0x4000, "", "", 0},
        BuildCase{"gid 0", "wheel:x:0:alice\n", "", 0, 0, "WHEEL", "wheel:x:0:alice", 0},
        BuildCase{"line without three colons", "broken:x:70000\nok:x:70001:\n", "", 0, 0, "BROKEN", "", 70001},
        BuildCase{"missing description file", "admin:x:101:\n", nullptr, -1, 0x0900, "", "", 0},
        BuildCase{"index line", "#$_@GID__INDEX@_$70000$\nsales:x:65540:\n", "", 0, 0, "SALES",
                  "sales:x:65540:", 70000},
        BuildCase{"index out of range", "#$_@GID__INDEX@_$12$\nsales:x:65540:\nhr:x:65537:\n", "", 0, 0, "HR",
                  "hr:x:65537:", 65540},
        BuildCase{"domain user member", "admin:x:101:VELTDOM\\dom0,alice\n", "", 0, 0, "ADMIN",
                  "admin:x:101:VELTDOM\\dom0,alice", 101},
        BuildCase{"domain group", "admin:x:101:\n", "", 0, 0, "VELTDOM\\STAFF", "VELTDOM\\staff:x:-1:", 101}));

// Writes a group through the store, as VELTGroupSet does after its checks.
int SetGroup(VELTGROUPDB *handle, const char *oldKey, const char *name, int gid, std::vector<const char *> members) {
  // The store takes a null-terminated member array, so the terminator is appended to the copy
  // passed in.
  members.push_back(nullptr);
  VELTGROUP *group = nullptr;
  if (VELTGroupAlloc2(&group, name, gid, members.data()) != 0) return -1;
  // A null oldKey is passed with length 0.
  int result = VELTGroupDBSet(handle, oldKey, oldKey == nullptr ? 0 : static_cast<int>(strlen(oldKey)), group);
  VELTGroupFree(group);
  return result;
}

// Null when no fixture group has exactly that name.
groupfixture::Group *Find(groupfixture::Files &files, const std::string &name) {
  for (auto &group : files.groups)
    if (group.name == name) return &group;
  return nullptr;
}

TEST_F(GroupStore, SystemGroupsAreRewrittenInPlaceButNeverRenamedOrDeleted) {
  ExpectChange([](VELTGROUPDB *handle) {
    // A changed name for a system group is refused with 0xB700, while the next call, which only
    // changes the letter case, succeeds.
    STORE_CHECK(SetGroup(handle, "ADMINISTRATORS", "admins", 101, {}) == -1 && VLIBErrGet() == 0xB700);
    STORE_CHECK(SetGroup(handle, "ADMINISTRATORS", "Administrators", 101, {"admin", "guest"}) == 0);
    STORE_CHECK(SetGroup(handle, "USERS", "users", 100, {"admin"}) == -1);
    // Deleting a system group is refused with the same code.
    STORE_CHECK(VELTGroupDBDelete(handle, "ROOT", 4) == -1 && VLIBErrGet() == 0xB700);
    return 0;
  });
  // The fixture is edited to match what the accepted call wrote, so ExpectFiles compares against
  // the new state.
  groupfixture::Group *administrators = Find(groups_, "administrators");
  administrators->name = "Administrators";
  administrators->members = {"admin", "guest"};
  ExpectFiles();
}

TEST_F(GroupStore, RenameCarriesTheDescriptionAndDeleteKeepsGroupsSharingTheGid) {
  // The fixture's ninth local group shares the gid of the eighth.
  const groupfixture::Group &eighth = groups_.groups[4 + 7], &ninth = groups_.groups[4 + 8];
  ASSERT_EQ(eighth.gid, ninth.gid);
  char eighthKey[VELT_GROUP_KEY_MAX], ninthKey[VELT_GROUP_KEY_MAX];
  // Keys are the upper-cased names; a result of zero or less would mean no key was made.
  ASSERT_GT(VLIBUnicodeUTF8StrUpper(eighth.name.c_str(), eighthKey, sizeof eighthKey), 0);
  ASSERT_GT(VLIBUnicodeUTF8StrUpper(ninth.name.c_str(), ninthKey, sizeof ninthKey), 0);
  ExpectChange([&](VELTGROUPDB *handle) {
    // Renaming moves the description with the group, which the last check finds under the new
    // name.
    STORE_CHECK(SetGroup(handle, "STAFF0", "crm", 65537, {"admin"}) == 0);
    STORE_CHECK(VELTGroupDBDelete(handle, eighthKey, static_cast<int>(strlen(eighthKey))) == 0);
    // Deleting the eighth group must not remove the ninth, which has the same gid.
    STORE_CHECK(VELTGroupDBCheckExists(handle, ninthKey, static_cast<int>(strlen(ninthKey)), nullptr, 0) == 1);
    // Domain groups cannot be deleted through this call.
    STORE_CHECK(VELTGroupDBDelete(handle, "VELTDOM\\GRP1", 12) == -1);
    return 0;
  });
  groupfixture::Group *staff = Find(groups_, "staff0");
  staff->name = "crm";
  staff->members = {"admin"};
  // The same offset as the eighth group's reference above, so the erased entry is the deleted
  // group.
  groups_.groups.erase(groups_.groups.begin() + 4 + 7);
  ExpectFiles();
  EXPECT_NE(root_.readFile("/etc/group_desc").find("crm:Group 0, floor 0: desks\n"), std::string::npos);
}

TEST_F(GroupStore, FreeGidsWrapAroundAndRunOut) {
  ExpectBody([] {
    VELTGROUPDB *handle = VELTGroupDBOpen();
    STORE_CHECK(handle != nullptr);
    // 95536 is the last gid in the searched range, the top of the loop below.
    int current = 95536;
    STORE_CHECK(VELTBDbSet(handle->pGRPGID, VELT_BDB_KEY_CURRENT_GID, VELT_BDB_KEY_CURRENT_GID_LENGTH, &current,
                           sizeof current) == 0);
    // Past the last gid the search starts again at the first one, which
    // the fixture leaves free.
    STORE_CHECK(VELTGroupGetFreeGid(handle) == 65536);
    char idKey[12];
    // 65536 to 95536 inclusive is 30001 gids, so after this loop no gid in the range is free.
    for (int gid = 65536; gid <= 95536; ++gid) {
      // "%06d" pads these five-digit gids to six digits, e.g. 65536 becomes "065536", which with
      // its NUL is the 7 bytes passed as the key length.
      snprintf(idKey, sizeof idKey, "%06d", gid);
      STORE_CHECK(VELTBDbSet(handle->pGRPGID, idKey, 7, "X", 2) == 0);
    }
    // With the range full the search fails with -1 and error 0x1900 instead of looping.
    STORE_CHECK(VELTGroupGetFreeGid(handle) == -1 && VLIBErrGet() == 0x1900);
    VELTGroupDBClose(handle);
    return 0;
  });
}

// The ASCII rows put the length limit between 15 characters, accepted, and 16, refused.
TEST(GroupName, Rules) {
  const struct {
    const char *name;
    int valid;
  } cases[] = {{"a", 1},
               {"abcdefghijklmno", 1},
               {"abcdefghijklmnop", 0},
               {"-x", 0},
               {" x", 0},
               {"x ", 0},
               {"a/b", 0},
               {"", 0},
               {"\xC3\xA9"
                "1",
                1},
               {"team a", 1},
               {"team  a", 0},  // Samba reads a run of blanks in a list as one
               {"a b c", 1},
               {"a:b", 0},
               {"a,b", 0},
               {"a\nb", 0},
               {"[a]", 0},
               {"a%b", 0},
               {"a\\b", 0},
               {"\"a\"", 0},
               {"\xFF\xFE", 0},
               {"\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8"
                "\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8",
                1},
               {"\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8"
                "\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8\xE9\x83\xA8",
                0}};
  // The name is streamed with a failure so the failing row is identified.
  for (const auto &c : cases) EXPECT_EQ(VELTGroupNameIsValid(c.name), c.valid) << c.name;
}

TEST(GroupRecord, UnpackAndPackLayout) {
  const struct {
    const char *text;
    int result;
    const char *name;
    int gid;
    std::vector<std::string> members;
  } cases[] = {{"staff:x:65536:a,b,,nobody,c", 0, "staff", 65536, {"a", "b", "c"}},
               {"staff:x:65536:", 0, "staff", 65536, {}},
               {"DOM\\g:x:-1:", 0, "DOM\\g", -1, {}},
               {"staff:x:65536", -1, "", 0, {}},
               {"staff:x:65536:a:b", -1, "", 0, {}},
               {":x:1:", -1, "", 0, {}}};
  VELTGROUP *group = nullptr;
  for (const auto &c : cases) {
    // Each case reuses the same group pointer for the record that Unpack allocates.
    ASSERT_EQ(VELTGroupDBUnpack(c.text, &group), c.result) << c.text;
    if (c.result != 0) continue;
    EXPECT_STREQ(group->szName, c.name);
    EXPECT_EQ(group->gid, c.gid);
    // The type follows from whether the name holds a backslash.
    EXPECT_EQ(group->type, strchr(c.name, '\\') != nullptr ? VELT_GROUP_DOMAIN : VELT_GROUP_LOCAL);
    size_t count = 0;
    while (group->ppszMember[count] != nullptr) ++count;
    ASSERT_EQ(count, c.members.size()) << c.text;
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(group->ppszMember[i], c.members[i]);
    // Every string lies inside the block.
    auto *start = reinterpret_cast<char *>(group);
    // The name is one of the strings packed into the single allocation of cbAlloc bytes that
    // starts at the record.
    EXPECT_TRUE(group->szName > start && group->szName < start + group->cbAlloc);
  }
  // A name that points into the block it would overwrite is refused.
  const char *members[] = {nullptr};
  EXPECT_EQ(VELTGroupAlloc2(&group, group->szName, 1, members), -1);
  // Frees the record that group still points to after the refused call.
  VELTGroupFree(group);
}

TEST(GroupRecord, AllocFromTextGivesARecordOfItsOwnOrNull) {
  // Both records are allocated independently; nobody is dropped, leaving a and b before the
  // terminator.
  VELTGROUP *staff = VELTGroupAlloc("staff:x:65536:a,nobody,b");
  VELTGROUP *domain = VELTGroupAlloc("DOM\\g:x:-1:");
  ASSERT_NE(staff, nullptr);
  ASSERT_NE(domain, nullptr);
  EXPECT_NE(staff, domain);
  EXPECT_STREQ(staff->szName, "staff");
  EXPECT_EQ(staff->gid, 65536);
  EXPECT_EQ(staff->type, VELT_GROUP_LOCAL);
  ASSERT_NE(staff->ppszMember[0], nullptr);
  ASSERT_NE(staff->ppszMember[1], nullptr);
  EXPECT_STREQ(staff->ppszMember[0], "a");
  EXPECT_STREQ(staff->ppszMember[1], "b");
  EXPECT_EQ(staff->ppszMember[2], nullptr);
  EXPECT_STREQ(domain->szName, "DOM\\g");
  EXPECT_EQ(domain->type, VELT_GROUP_DOMAIN);
  VELTGroupFree(staff);
  VELTGroupFree(domain);

  const struct {
    const char *text;
    int error;
  } refused[] = {
      {"staff:x:65536", VLIB_ERR_PARSE}, {"staff:x:1:a:b", VLIB_ERR_PARSE}, {":x:1:", VLIB_ERR_BAD_GROUP_NAME}};
  // Each refused text returns null and sets the error code it was refused with.
  for (const auto &c : refused) {
    EXPECT_EQ(VELTGroupAlloc(c.text), nullptr) << c.text;
    EXPECT_EQ(VLIBErrGet(), c.error) << c.text;
  }
}

}  // namespace
