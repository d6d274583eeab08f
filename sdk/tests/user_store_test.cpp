// The user store in a throwaway appliance root on generated appliance files:
// open, build, check, rebuild and dump, across processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "generated_user_files.h"
#include "store_body.h"
#include "store_compare.h"
#include "velt/store.h"
#include "velt/user.h"
#include "vlib/szlist.h"

namespace {

using approot::ApplianceRoot;

// The shadow and smb files hold secrets and must be mode 0600; the other three must be 0644, as
// the first test checks.
const char *const kStoreFiles[] = {"/tmp/.db.user.name.0957", "/tmp/.db.user.misc.0957", "/tmp/.db.user.shadow.0957",
                                   "/tmp/.db.user.smb.0957", "/tmp/.db.user.uid.0957"};

// Every test starts from the generated files for the arguments 40 and 3. A test that needs
// different text writes it through root_ before ExpectBody.
class UserStore : public GeneratedUserFiles {
 protected:
  UserStore() : GeneratedUserFiles(40, 3) {}
};

TEST_F(UserStore, FirstOpenBuildsAllFiveFilesAndTheNextChangesNothing) {
  ExpectBody([] {
    VELTUSERDB *handle = nullptr;
    // On a fresh root the first open builds the store and returns 1; the second finds it built and
    // returns 0, and the check then finds nothing to rebuild.
    STORE_CHECK(VELTUserDBOpenFile(&handle, VELT_USER_DB_PREFIX) == 1);
    STORE_CHECK(VELTUserDBOpenFile(&handle, VELT_USER_DB_PREFIX) == 0);
    STORE_CHECK(VELTUserDBCheckAndRebuild(&handle) == 0);
    for (const char *path : kStoreFiles) {
      struct stat status {};
      STORE_CHECK(stat(path, &status) == 0);
      bool secret = strstr(path, "shadow") != nullptr || strstr(path, "smb") != nullptr;
      STORE_CHECK((status.st_mode & 0777) == (secret ? 0600u : 0644u));
    }
    char name[64];
    // CheckExists copies the stored spelling, with its lower-case ü, into the buffer when it fits.
    STORE_CHECK(VELTUserDBCheckExists(handle, "M\xC3\x9CLLER0001", 11, name, sizeof name) == 1);
    STORE_CHECK(strcmp(name, "m\xC3\xBCller0001") == 0);
    // Domain users are in the store on these files; a later test shows they load only while samba
    // runs as a member.
    STORE_CHECK(VELTUserDBCheckExists(handle, "VELTDOM\\DOM1", 12, nullptr, 0) == 1);
    VELTUserDBClose(handle);
    return 0;
  });
}

TEST_F(UserStore, DumpOfAnUnchangedStoreWritesTheSameFiles) {
  ExpectBody([] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    STORE_CHECK(VELTUserDBDump(handle) == 0);
    STORE_CHECK(VELTUserDBCheckAndRebuild(&handle) == 0);  // the dump recorded the new files
    // The store after the dump must equal one built afresh from the files the dump just wrote.
    STORE_CHECK(EqualsFreshBuild(handle, true));
    VELTUserDBClose(handle);
    return 0;
  });
  // A dump of an unchanged store reproduces each text byte for byte, with the same file modes.
  UserFileTexts texts = ReadUserFiles(root_);
  EXPECT_EQ(texts.passwd, files_.passwd);
  EXPECT_EQ(texts.shadow, files_.shadow);
  EXPECT_EQ(texts.settings, files_.settings);
  EXPECT_EQ(texts.smbpasswd, files_.smbpasswd);
  struct stat status {};
  ASSERT_EQ(stat(root_.hostPath("/etc/shadow").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(root_.hostPath("/etc/passwd").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  // No temporary file is left behind after a successful dump.
  EXPECT_FALSE(root_.exists("/etc/passwd.tmp"));
}

TEST_F(UserStore, ChangedTextFileRebuildsAndTheOtherProcessReopens) {
  ExpectBody([] {
    VELTUSERDB *held = VELTUserDBOpen();
    STORE_CHECK(held != nullptr);
    // The forked child changes the text files behind the parent's open handle and checks that its
    // own fresh open already sees the change.
    pid_t writer = fork();
    if (writer == 0) {
      // Another process appends a user to the text files behind the store.
      FILE *passwd = fopen("/etc/passwd", "a");
      fputs("zed:x:2999:100::/var/services/homes/zed:/bin/sh\n", passwd);
      fclose(passwd);
      FILE *shadow = fopen("/etc/shadow", "a");
      fputs("zed:*:19000:0:99999:7:::\n", shadow);
      fclose(shadow);
      struct utimbuf later {
        // This time stamp is far from the files' own, so the change is visible by time.
        2000000000, 2000000000
      };
      utime("/etc/passwd", &later);
      VELTUSERDB *other = VELTUserDBOpen();
      bool found = other != nullptr && VELTUserDBCheckExists(other, "ZED", 3, nullptr, 0) == 1;
      VELTUserDBClose(other);
      // _exit skips the atexit handlers and stdio flushes the child inherited from the parent,
      // including the test framework's.
      _exit(found ? 0 : 1);
    }
    int status = 0;
    // The child succeeds only if its own open found zed.
    STORE_CHECK(waitpid(writer, &status, 0) == writer && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The held handle notices the changed files and rebuilds (1); a second check finds nothing new
    // (0).
    STORE_CHECK(VELTUserDBCheckAndRebuild(&held) == 1);
    STORE_CHECK(VELTUserDBCheckAndRebuild(&held) == 0);
    STORE_CHECK(VELTUserDBCheckExists(held, "ZED", 3, nullptr, 0) == 1);
    VELTUserDBClose(held);
    return 0;
  });
}

TEST_F(UserStore, RewriteWithinTheSameSecondIsNoticed) {
  ExpectBody([] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr && VELTUserDBDump(handle) == 0);
    struct stat before {};
    // The old times are saved so the replacement can carry exactly the same ones.
    stat("/etc/veltuser.conf", &before);
    // Another writer replaces the file and keeps its time stamp.
    FILE *file = fopen("/etc/veltuser.conf.new", "w");
    // The index line sets the current uid to 1030.
    fputs("#$_@UID__INDEX@_$1030$\nadmin:31:\n", file);
    fclose(file);
    struct utimbuf same {
      before.st_atime, before.st_mtime
    };
    utime("/etc/veltuser.conf.new", &same);
    rename("/etc/veltuser.conf.new", "/etc/veltuser.conf");
    // Only the file itself was replaced, under the same time stamp, yet the check still rebuilds:
    // detection cannot rest on the modification time alone.
    STORE_CHECK(VELTUserDBCheckAndRebuild(&handle) == 1);
    void *current = nullptr;
    int size = 0;
    STORE_CHECK(
        VELTBDbGet(handle->pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH, &current, &size) == 0);
    // The rebuilt store took its current uid from the new file's index line.
    STORE_CHECK(*static_cast<int *>(current) == 1030);
    free(current);
    VELTUserDBClose(handle);
    return 0;
  });
}

struct DamageCase {
  const char *name;
  const char *command;  // run in the root after the first open
};

void PrintTo(const DamageCase &param, std::ostream *out) { *out << param.name; }

class DamagedStore : public UserStore, public testing::WithParamInterface<DamageCase> {};

// A missing, unsafe or unfinished file makes the next open build all five
// afresh, with safe modes; the result equals a fresh build.
TEST_P(DamagedStore, NextOpenBuildsACompleteStore) {
  const char *command = GetParam().command;
  // The first open builds a store; the command then damages it while no handle is open.
  ExpectBody([command] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    VELTUserDBClose(handle);
    STORE_CHECK(system(command) == 0);
    handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    // After the damage, all five stores must be complete again, not just the damaged one.
    for (VELTBDB *store : {handle->pPWDName, handle->pPWDUID, handle->pPWDSMB, handle->pPWDVeltser, handle->pPWDShadow})
      STORE_CHECK(VELTStoreIsComplete(store) == 1);
    for (const char *path : kStoreFiles) {
      struct stat status {};
      // No store file may be writable by others, including the one the chmod 0666 case opened up.
      STORE_CHECK(stat(path, &status) == 0 && (status.st_mode & S_IWOTH) == 0);
    }
    STORE_CHECK(EqualsFreshBuild(handle, true));
    STORE_CHECK(VELTUserDBDump(handle) == 0);
    VELTUserDBClose(handle);
    return 0;
  });
  // The dump of the rebuilt store reproduces passwd as generated.
  EXPECT_EQ(root_.readFile("/etc/passwd"), files_.passwd);
}

// The cases cover one file removed, all removed, made world-writable, emptied to a single newline,
// replaced by a symlink to passwd, and a leftover build folder.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStore,
    testing::Values(DamageCase{"OneFileDeleted", "rm /tmp/.db.user.misc.0957"},
                    DamageCase{"AllFilesDeleted", "rm /tmp/.db.user.*"},
                    DamageCase{"WritableByOthers", "chmod 0666 /tmp/.db.user.uid.0957"},
                    DamageCase{"Truncated", "echo > /tmp/.db.user.name.0957"},
                    DamageCase{"ReplacedByALink", "ln -sf /etc/passwd /tmp/.db.user.smb.0957"},
                    DamageCase{"LeftoverOfAnInterruptedBuild",
                               "mkdir /tmp/.db.user.build.abc && touch /tmp/.db.user.build.abc/store.name.0957"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UserStore, StoreWithoutItsSyncTimeIsNeverDumped) {
  ExpectBody([] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    // Once the shadow store is marked incomplete, the dump refuses with VLIB_ERR_STORE rather than
    // writing from it.
    STORE_CHECK(VELTStoreMarkIncomplete(handle->pPWDShadow) == 0);
    STORE_CHECK(VELTUserDBDump(handle) == -1 && VLIBErrGet() == VLIB_ERR_STORE);
    VELTUserDBClose(handle);
    // The next open builds a complete store again.
    handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr && VELTStoreIsComplete(handle->pPWDShadow) == 1);
    VELTUserDBClose(handle);
    return 0;
  });
}

struct BuildCase {
  const char *name;
  const char *passwdLine;  // appended to "/etc/passwd"
  const char *settings;    // "/etc/veltuser.conf" (NULL: the fixture's, "-": removed)
  // opens is compared with the return value of VELTUserDBOpenFile itself.
  int opens;               // 1: the store is built, -1: the build fails
  int currentUid;          // expected "#CURRENT_UID" when built (0: not checked)
};

void PrintTo(const BuildCase &param, std::ostream *out) { *out << param.name; }

class UserStoreBuild : public UserStore, public testing::WithParamInterface<BuildCase> {};

TEST_P(UserStoreBuild, ReadsTheTextFiles) {
  const BuildCase &c = GetParam();
  // Every case appends its line to the generated passwd; the empty string leaves the file as it
  // was.
  root_.writeFile("/etc/passwd", files_.passwd + c.passwdLine);
  if (c.settings != nullptr && std::string(c.settings) == "-")
    root_.remove("/etc/veltuser.conf");
  else if (c.settings != nullptr)
    root_.writeFile("/etc/veltuser.conf", c.settings);
  int opens = c.opens, currentUid = c.currentUid;
  ExpectBody([opens, currentUid] {
    VELTUSERDB *handle = nullptr;
    // Opens through VELTUserDBOpenFile to see 1 for a build or -1 for a failure, rather than just
    // a null handle.
    int opened = VELTUserDBOpenFile(&handle, VELT_USER_DB_PREFIX);
    STORE_CHECK(opened == opens);
    if (opened < 0) {
      // After a failed build the name store file must not exist.
      STORE_CHECK(access("/tmp/.db.user.name.0957", F_OK) != 0);  // nothing half-built is left
      return 0;
    }
    void *current = nullptr;
    int size = 0;
    STORE_CHECK(
        VELTBDbGet(handle->pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH, &current, &size) == 0);
    // currentUid 0 skips the value check, but the current-uid record must still be present.
    STORE_CHECK(currentUid == 0 || *static_cast<int *>(current) == currentUid);
    free(current);
    VELTUserDBClose(handle);
    return 0;
  });
}

// FixtureAsItIs expects 1060, the same value both fallback cases take from the largest uid.
// Letters in a uid or a missing settings file fail the build, while comment and short lines are
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Lines, UserStoreBuild,
    testing::Values(BuildCase{"FixtureAsItIs", "", nullptr, 1, 1060},
                    BuildCase{"UidOfLettersFailsTheBuild", "bad:x:abc:100::/h:/bin/sh\n", nullptr, -1, 0},
                    BuildCase{"UidZeroIsRoot", "toor:x:0:0::/root:/bin/sh\n", nullptr, 1, 0},
                    BuildCase{"ShortLinesAndCommentsAreSkipped", "#x:x:abc:1\nnocolon\ntwo:x\n", nullptr, 1, 0},
                    BuildCase{"MissingSettingsFileFailsTheBuild", "", "-", -1, 0},
                    BuildCase{"NoIndexLineTakesTheLargestUid", "", "admin:31:\n", 1, 1060},
                    BuildCase{"IndexOutOfRangeTakesTheLargestUid", "", "#$_@UID__INDEX@_$99999$\n", 1, 1060},
                    BuildCase{"IndexInRangeIsKept", "", "#$_@UID__INDEX@_$2000$\n", 1, 2000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UserStore, OverlongNameIsSkippedWithALogLine) {
  std::string longName(500, 'n');
  // The appended name is 500 bytes long.
  root_.writeFile("/etc/passwd", files_.passwd + longName + ":x:2500:100::/h:/bin/sh\n");
  ExpectBody([] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    void *name = nullptr;
    int size = 0;
    // No record exists under the six-digit uid key "002500" (length 7 with its NUL), since the
    // line was skipped.
    STORE_CHECK(VELTBDbGet(handle->pPWDUID, "002500", 7, &name, &size) == -1);
    free(name);
    VELTUserDBClose(handle);
    return 0;
  });
  bool logged = false;
  // The skip must also be reported in syslog with the uid.
  for (const std::string &message : root_.syslogMessages())
    logged = logged || message.find("uid 2500 skipped") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(UserStore, DumpThatCannotCreateATemporaryFileChangesNothing) {
  // Creating the shadow temporary fails because its path is taken by a folder.
  root_.makeFolder("/etc/shadow.tmp");  // a folder where the file would go
  ExpectBody([] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    // The dump fails with VLIB_ERR_OPEN and leaves no passwd temporary behind; both texts stay as
    // generated.
    STORE_CHECK(VELTUserDBDump(handle) == -1 && VLIBErrGet() == VLIB_ERR_OPEN);
    STORE_CHECK(access("/etc/passwd.tmp", F_OK) != 0);
    VELTUserDBClose(handle);
    return 0;
  });
  EXPECT_EQ(root_.readFile("/etc/passwd"), files_.passwd);
  EXPECT_EQ(root_.readFile("/etc/shadow"), files_.shadow);
}

TEST_F(UserStore, PasswdRecordWithoutItsShadowRecordFailsTheDump) {
  ExpectBody([] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    // Key length 9 counts the 8 bytes of USER0000 and the terminating NUL.
    STORE_CHECK(VELTBDbDelete(handle->pPWDShadow, "USER0000", 9) == 0);
    // The dump fails and the shadow text stays as it was.
    STORE_CHECK(VELTUserDBDump(handle) == -1);
    VELTUserDBClose(handle);
    return 0;
  });
  EXPECT_EQ(root_.readFile("/etc/shadow"), files_.shadow);
}

TEST_F(UserStore, DumpRefusesARecordThatWouldSplitALine) {
  ExpectBody([] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    // The newline in this raw settings value would start an extra line. The dump refuses with
    // VLIB_ERR_PARSE and leaves the settings file unchanged.
    const char bad[] = "user0000:0:evil\nroot::0:0:::";
    STORE_CHECK(VELTBDbSet(handle->pPWDVeltser, "USER0000", 9, bad, sizeof bad) == 0);
    STORE_CHECK(VELTUserDBDump(handle) == -1 && VLIBErrGet() == VLIB_ERR_PARSE);
    VELTUserDBClose(handle);
    return 0;
  });
  EXPECT_EQ(root_.readFile("/etc/veltuser.conf"), files_.settings);
}

struct EnumCase {
  const char *name;
  int mask;
  const char *guestSupport;
  int expected;  // count, or -1
};

void PrintTo(const EnumCase &param, std::ostream *out) { *out << param.name; }

class UserEnumeration : public testing::TestWithParam<EnumCase> {};

TEST_P(UserEnumeration, ListsTheKindsOfTheMask) {
  ApplianceRoot root;
  userfixture::Files files = userfixture::Generate(40, 3, false);
  InstallUserFiles(root, files, GetParam().guestSupport);
  int mask = GetParam().mask;
  auto result = root.runBody([mask] {
    // The list already holds one entry, so a correct enumeration appends and the list ends with
    // count + 1 entries.
    VLIBSZLIST *list = PslVLIBSzListAlloc(512);
    VLIBSzListPush(&list, "already there");
    int count = VELTUserEnum(&list, mask);
    // 200 and 201 lie outside the possible counts 0..45 and 255, so each kind of failure has its
    // own exit status.
    if (count >= 0 && list->count != count + 1) return 200;
    for (int i = 1; i < list->count; ++i) {
      const char *name = SzVLIBSzListGet(list, i);
      // root and nobody are never listed under any mask.
      if (strcmp(name, "root") == 0 || strcmp(name, "nobody") == 0) return 201;
    }
    VLIBSzListFree(list);
    // A negative count maps to 255, since an exit status holds only 0..255.
    return count < 0 ? 255 : count;
  });
  EXPECT_EQ(result.exitStatus, GetParam().expected < 0 ? 255 : GetParam().expected) << result.standardError;
}

// 40 users and admin; guest with guest support; 3 domain users.
INSTANTIATE_TEST_SUITE_P(Masks, UserEnumeration,
                         testing::Values(EnumCase{"LocalWithGuest", 1, "yes", 42},
                                         EnumCase{"LocalWithoutGuest", 1, "no", 41}, EnumCase{"Domain", 2, "yes", 3},
                                         EnumCase{"Both", 3, "yes", 45},
                                         EnumCase{"LocalAndDomainUsersOfShares", 5, "yes", 42},
                                         EnumCase{"NoKind", 8, "yes", -1}),
                         [](const auto &info) { return std::string(info.param.name); });

// A null expectedName means the query must fail.
struct DomainCase {
  const char *name;
  const char *smbConf;
  const char *expectedName;
  int member;
};

void PrintTo(const DomainCase &param, std::ostream *out) { *out << param.name; }

class SmbDomain : public testing::TestWithParam<DomainCase> {};

TEST_P(SmbDomain, NamesTheDomainAndMembership) {
  ApplianceRoot root;
  root.writeFile("/usr/velt/etc/smb.conf", GetParam().smbConf);
  // runsamba="YES" makes the query report running as 1 in every case.
  root.writeFile("/etc/veltinfo.conf", "runsamba=\"YES\"\n");
  auto result = root.runBody([] {
    // The 8-byte buffer is prefilled with 'x', so a missing terminator or an overrun shows in the
    // printed name. ABCDEFGHIJ comes out as ABCDEFG, 7 bytes plus the NUL.
    char name[8];
    memset(name, 'x', sizeof name);
    int member = -1, running = -1;
    if (VELTSmbDomainQuery(name, sizeof name, &member, &running) != 0) return 2;
    printf("%s|%d|%d", name, member, running);
    // Flushed here so the output does not depend on how the body's process ends.
    fflush(stdout);
    return 0;
  });
  if (GetParam().expectedName == nullptr) {
    // A failed query makes the body return 2 before printing anything.
    EXPECT_EQ(result.exitStatus, 2);
    return;
  }
  EXPECT_EQ(result.standardOutput,
            std::string(GetParam().expectedName) + "|" + std::to_string(GetParam().member) + "|1");
}

// security=ads names the realm and domain names the workgroup, both with member 1. security=user
// names the workgroup with member 0. A missing security key, or ads without a realm, fails the
// query.
INSTANTIATE_TEST_SUITE_P(
    Settings, SmbDomain,
    testing::Values(DomainCase{"AdsNamesTheRealm", "[global]\nsecurity=ads\nrealm=R.EX\nworkgroup=W\n", "R.EX", 1},
                    DomainCase{"DomainNamesTheWorkgroup", "[global]\nsecurity=domain\nworkgroup=W\n", "W", 1},
                    DomainCase{"UserSecurityIsNoMember", "[global]\nsecurity=user\nworkgroup=W\n", "W", 0},
                    DomainCase{"LongNameIsCutAndTerminated", "[global]\nsecurity=user\nworkgroup=ABCDEFGHIJ\n",
                               "ABCDEFG", 0},
                    DomainCase{"NoSecurityKey", "[global]\nworkgroup=W\n", nullptr, 0},
                    DomainCase{"NoRealmForAds", "[global]\nsecurity=ads\nworkgroup=W\n", nullptr, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UserStore, DomainUsersLoadOnlyForARunningMember) {
  // With samba not running, domain users are left out of the build.
  root_.writeFile("/etc/veltinfo.conf", "runsamba=\"no\"\n");
  ExpectBody([] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    STORE_CHECK(VELTUserDBCheckExists(handle, "VELTDOM\\DOM1", 12, nullptr, 0) == 0);
    // The name store keeps note that its domain part still needs a rebuild.
    STORE_CHECK(VELTBDbDomainIsNeedToRebuild(handle->pPWDName) == 1);
    VELTUserDBClose(handle);
    return 0;
  });
}

TEST_F(UserStore, MissingDomainListStillBuildsAndReportsToTheEventLog) {
  // The domain list is removed, yet the local users below must still load.
  root_.remove("/usr/velt/etc/private/domain_user");
  ExpectBody([] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    STORE_CHECK(VELTUserDBCheckExists(handle, "ADMIN", 5, nullptr, 0) == 1);
    VELTUserDBClose(handle);
    return 0;
  });
  auto commands = root_.recordedCommands();
  // Exactly one command is recorded: the event-log call, with the code given as it stands.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], "/usr/velt/bin/veltlogset1 sys err 0x1180050A");
}

TEST_F(UserStore, CheckExistsCopiesTheNameOnlyWhenItFits) {
  ExpectBody([] {
    VELTUSERDB *handle = VELTUserDBOpen();
    STORE_CHECK(handle != nullptr);
    // small cannot hold "admin" and its NUL (6 bytes); fits holds exactly 6.
    char small[5], fits[6];
    // A buffer too small makes the call return 0 even though admin exists.
    STORE_CHECK(VELTUserDBCheckExists(handle, "ADMIN", 5, small, sizeof small) == 0);
    STORE_CHECK(VELTUserDBCheckExists(handle, "ADMIN", 5, fits, sizeof fits) == 1 && strcmp(fits, "admin") == 0);
    STORE_CHECK(VELTUserDBCheckExists(handle, "NOBODYHERE", 10, fits, sizeof fits) == 0 &&
                VLIBErrGet() == VLIB_ERR_USER_NOT_FOUND);
    // A null buffer with a nonzero size is a bad parameter, not a lookup.
    STORE_CHECK(VELTUserDBCheckExists(handle, "ADMIN", 5, nullptr, 4) == 0 && VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);
    VELTUserDBClose(handle);
    return 0;
  });
}

}  // namespace
