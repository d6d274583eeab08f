// One user at a time in the store: reading, writing, renaming and deleting,
// uids, name rules and the refusal of fields that would change other lines.
// After each change the store is dumped and the files compared with what
// they must hold; Debian's pwck reads the results.
#include <crypt.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <cstring>
#include <filesystem>
#include <string>

#include "store_body.h"
#include "velt/store.h"
#include "velt/user.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;

// ExpectChange fixes the clock to kNow before every change, so expectations can write 19675 as the
// last-change day and static_cast<unsigned>(kNow) as the change time without reading either back.
constexpr long long kNow = 1700000000;  // 19675 days, LCT-6553F100

// Each test starts from freshly generated account files installed into its own appliance root.
// files_ keeps the same accounts as structured records, so a test edits the matching Account and
// ExpectFiles rebuilds all four expected texts from it.
class UserRecords : public testing::Test {
 protected:
  void SetUp() override {
    files_ = userfixture::Generate(20, 2, true);
    // SetUp installs the texts held in files_, so a test that alters files_ before its body must
    // regenerate and install them again, as the older-build test does.
    InstallUserFiles(root_, files_);
  }
  // Runs body on the open default store with the clock fixed, then dumps.
  void ExpectChange(const std::function<int(VELTUSERDB *)> &body) {
    // The lambda's return value comes back as result.exitStatus. A nonzero value from body skips
    // the dump, leaving the text files as they were, and makes the expectation below fail.
    auto result = root_.runBody([&body] {
      // Set before the open so every record written in this body carries the same day and time.
      VELTClockSet(kNow);
      VELTUSERDB *handle = VELTUserDBOpen();
      STORE_CHECK(handle != nullptr);
      int failed = body(handle);
      if (failed != 0) return failed;
      // Only the dump writes the store back to the text files that ExpectFiles and pwck read.
      STORE_CHECK(VELTUserDBDump(handle) == 0);
      VELTUserDBClose(handle);
      return 0;
    });
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  }
  // pwck accepts the account files as written (names with inner blanks
  // need --badname).
  void ExpectPwckAccepts() {
    // pwck -r checks without offering fixes and -q limits output to errors. Output is discarded;
    // on failure the passwd text is printed instead.
    std::string command = "pwck -r -q --badname " + ShellQuoted(root_.hostPath("/etc/passwd").string()) + " " +
                          ShellQuoted(root_.hostPath("/etc/shadow").string()) + " >/dev/null 2>&1";
    // system returns 0 only when the shell ran pwck and it exited with status 0.
    EXPECT_EQ(system(command.c_str()), 0) << root_.readFile("/etc/passwd");
  }
  // Returns a reference so a test edits the expected account in place. An unknown name throws, so
  // a mistyped name cannot silently leave the expectation unchanged.
  userfixture::Account &Account(const std::string &name) {
    for (userfixture::Account &account : files_.accounts)
      if (account.name == name) return account;
    throw std::runtime_error("no account " + name);
  }
  // All four dumped files are compared, so a change to one record must leave every other line of
  // passwd, shadow, settings and smbpasswd as generated.
  void ExpectFiles() {
    UserFileTexts texts = ReadUserFiles(root_);
    EXPECT_EQ(texts.passwd, userfixture::PasswdText(files_.accounts));
    EXPECT_EQ(texts.shadow, userfixture::ShadowText(files_.accounts));
    EXPECT_EQ(texts.settings, userfixture::SettingsText(files_.accounts, files_.currentUid));
    EXPECT_EQ(texts.smbpasswd, userfixture::SmbpasswdText(files_.accounts));
  }
  ApplianceRoot root_;
  userfixture::Files files_;
};

// The generated files must pass pwck on their own; otherwise a pwck failure after a change would
// prove nothing about that change.
TEST_F(UserRecords, FixtureFilesPassPwck) { ExpectPwckAccepts(); }

TEST_F(UserRecords, ReadsAdminLocalAndDomainUsers) {
  ExpectChange([](VELTUSERDB *handle) {
    VELTUSER *user = nullptr;
    // Lookups take the upper-cased key, while the returned szName keeps the stored case
    // ("user0000").
    STORE_CHECK(VELTUserDBGet(handle, "ADMIN", &user) == 0);
    STORE_CHECK(user->privilege == 31 && user->szMail[0] == '\0' && user->uid == 1024 && user->type == 1);
    STORE_CHECK(VELTUserDBGet(handle, "USER0000", &user) == 0);
    STORE_CHECK(strcmp(user->szName, "user0000") == 0 && user->privilege == 0);
    STORE_CHECK(strcmp(user->szMail, "user0000@example.com") == 0);
    STORE_CHECK(VELTUserDBGet(handle, "VELTDOM\\DOM0", &user) == 0);
    // A domain user has no local uid or expiry, and both read as -1.
    STORE_CHECK(user->type == 2 && user->privilege == 3 && user->uid == -1 && user->expireDay == -1);
    // A failed lookup returns -1 and leaves the reason for VLIBErrGet.
    STORE_CHECK(VELTUserDBGet(handle, "NOSUCHUSER", &user) == -1 && VLIBErrGet() == VLIB_ERR_USER_NOT_FOUND);
    // A local user without a settings line reads with privilege 0.
    STORE_CHECK(VELTBDbDelete(handle->pPWDVeltser, "ANNA MARIA0004", 15) == 0);
    STORE_CHECK(VELTUserDBGet(handle, "ANNA MARIA0004", &user) == 0 && user->privilege == 0 && user->szMail[0] == 0);
    // Empty minimum and maximum read as -1 each: no change allowed.
    const char shadow[] = "user0000:$1$x$y:19000::::::";
    // sizeof shadow includes the terminating NUL, so the stored value is a C string.
    STORE_CHECK(VELTBDbSet(handle->pPWDShadow, "USER0000", 9, shadow, sizeof shadow) == 0);
    STORE_CHECK(VELTUserDBGet(handle, "USER0000", &user) == 0 && user->noPasswdChange == 1);
    VELTUserFree(user);
    // Deleting USER0000 also removes the hand-planted shadow line before the dump; a failed delete
    // returns 90, which skips the dump and fails the test.
    return VELTUserDBDelete(handle, "USER0000") == 0 ? 0 : 90;
  });
}

TEST_F(UserRecords, NewUserGetsHashesThatVerifyAndTheFilesFollow) {
  ExpectChange([](VELTUSERDB *handle) {
    VELTUSER *user = nullptr;
    // Arguments in order: name, password, uid, gid, description, home, shell, expire day,
    // no-change flag, mail, privilege. The null home and shell leave both for the store to fill
    // in.
    STORE_CHECK(VELTUserAlloc(&user, "Zoë Neu", "password", 1500, 100, "Neu: Zoë; test", nullptr, nullptr, 20000, 1,
                              "zoe@example.com", 2) == 0);
    STORE_CHECK(VELTUserDBSet(handle, nullptr, 0, user) == 0);
    // The null shell reads back as /bin/csh once the user is set.
    STORE_CHECK(strcmp(user->szShell, "/bin/csh") == 0);
    // A second create of the same name under a null old key is refused rather than overwriting the
    // record.
    STORE_CHECK(VELTUserDBSet(handle, nullptr, 0, user) == -1 && VLIBErrGet() == VLIB_ERR_USER_EXISTS);
    VELTUserFree(user);
    return 0;
  });
  std::string shadow = root_.readFile("/etc/shadow");
  size_t line = shadow.find("Zoë Neu:");
  ASSERT_NE(line, std::string::npos);
  std::string entry = shadow.substr(line, shadow.find('\n', line) - line);
  // 34 characters is the length of an MD5-crypt hash: "$1$", an eight-character salt, "$" and a
  // 22-character digest. crypt, given the stored hash as its setting, reproduces it only for the
  // right password.
  std::string hash = entry.substr(strlen("Zoë Neu:"), 34);
  EXPECT_EQ(std::string(crypt("password", hash.c_str())), hash);
  // The fields after the hash are: last change 19675; minimum 100000 because the no-change flag is
  // 1; maximum 99999; warning 7; empty inactive; expiry 20000. The locked account below, with the
  // flag 0, writes a minimum of 0.
  EXPECT_EQ(entry.substr(strlen("Zoë Neu:") + 34), ":19675:100000:99999:7::20000:");
  // The description "Neu: Zoë; test" comes out as "Neu;, Zoë;; test": each ':' becomes ";," and
  // each ';' is doubled, so the text cannot add a field. The home defaults to /var/services/homes/
  // plus the name.
  EXPECT_NE(
      root_.readFile("/etc/passwd").find("Zoë Neu:x:1500:100:Neu;, Zoë;; test:/var/services/homes/Zoë Neu:/bin/csh\n"),
      std::string::npos);
  // Both hash columns match those expected for user0000 when it is given the same password. The
  // last field is the stamp noted beside kNow.
  EXPECT_NE(root_.readFile("/usr/velt/etc/private/smbpasswd")
                .find("Zoë Neu:1500:E52CAC67419A9A224A3B108F3FA6CB6D:8846F7EAEE8FB117AD06BDD830B7586C:[U          ]:"
                      "LCT-6553F100:\n"),
            std::string::npos);
  // The settings line holds the name, the privilege and the mail.
  EXPECT_NE(root_.readFile("/etc/veltuser.conf").find("Zoë Neu:2:zoe@example.com\n"), std::string::npos);
  ExpectPwckAccepts();
}

TEST_F(UserRecords, UnchangedPasswordKeepsEveryHashAndNewTimes) {
  // The fixture name is lower case; the lookup below uses its upper-cased key.
  userfixture::Account &account = Account("m\xC3\xBCller0001");
  std::string hash = account.hash;
  ExpectChange([&hash](VELTUSERDB *handle) {
    VELTUSER *user = nullptr;
    STORE_CHECK(VELTUserDBGet(handle, "M\xC3\x9CLLER0001", &user) == 0);
    // szPasswd is compared by content with the fixture's hash: a read returns the stored crypt
    // hash, not a password.
    STORE_CHECK(user->szPasswd == hash);
    // Setting the record as it was read, with the hash still in szPasswd, must not rehash. Only
    // the two times change, as recorded below.
    STORE_CHECK(VELTUserDBSet(handle, "M\xC3\x9CLLER0001", 11, user) == 0);
    VELTUserFree(user);
    return 0;
  });
  account.lastChange = 19675;
  account.changeTime = static_cast<unsigned>(kNow);
  ExpectFiles();
}

TEST_F(UserRecords, NewPasswordKeepsTheSaltAndRecomputesSambaHashes) {
  userfixture::Account &account = Account("user0000");
  std::string oldHash = account.hash;
  ExpectChange([](VELTUSERDB *handle) {
    VELTUSER *user = nullptr;
    STORE_CHECK(VELTUserDBGet(handle, "USER0000", &user) == 0);
    // Here &user is both the output and, through szName, a source. The call fails and user stays
    // usable for the copy below.
    STORE_CHECK(
        VELTUserAlloc(&user, user->szName, "password", 1026, 100, nullptr, nullptr, nullptr, -1, 0, nullptr, 0) == -1 &&
        VLIBErrGet() == VLIB_ERR_BAD_PARAMETER);  // strings may not point into the block
    VELTUSER *changed = nullptr;
    // Every field is copied from the record except the password, so only the hashes and times
    // should differ.
    STORE_CHECK(VELTUserAlloc(&changed, user->szName, "password", user->uid, user->gid, user->szDesc, user->szHome,
                              user->szShell, user->expireDay, user->noPasswdChange, user->szMail,
                              user->privilege) == 0);
    STORE_CHECK(VELTUserDBSet(handle, "USER0000", 8, changed) == 0);
    VELTUserFree(user);
    VELTUserFree(changed);
    return 0;
  });
  std::string shadow = root_.readFile("/etc/shadow");
  size_t line = shadow.find("user0000:");
  std::string hash = shadow.substr(line + 9, 34);
  // The first 12 characters are "$1$", the eight-character salt and "$": the new password reuses
  // the old salt.
  EXPECT_EQ(hash.substr(0, 12), oldHash.substr(0, 12));
  EXPECT_EQ(std::string(crypt("password", hash.c_str())), hash);
  // These are the same two hashes expected for the new user with the same password, so the Samba
  // columns are recomputed from the new password, not kept.
  EXPECT_NE(root_.readFile("/usr/velt/etc/private/smbpasswd")
                .find("user0000:1026:E52CAC67419A9A224A3B108F3FA6CB6D:8846F7EAEE8FB117AD06BDD830B7586C:"),
            std::string::npos);
}

TEST_F(UserRecords, UnchangedPasswordWithoutSambaRecordGetsUnsetHashes) {
  // The literal is split because a \x escape takes every following hex digit; without the split
  // "0002" would be swallowed into the escape.
  userfixture::Account &account = Account(
      "Jos\xC3\xA9"
      "0002");  // the fixture gives it no Samba line
  ASSERT_FALSE(account.hasSamba);
  ExpectChange([](VELTUSERDB *handle) {
    VELTUSER *user = nullptr;
    STORE_CHECK(VELTUserDBGet(handle,
                              "JOS\xC3\x89"
                              "0002",
                              &user) == 0);
    STORE_CHECK(VELTUserDBSet(handle,
                              "JOS\xC3\x89"
                              "0002",
                              6, user) == 0);
    VELTUserFree(user);
    return 0;
  });
  account.lastChange = 19675;
  // 32 'X' in both the LM and NT columns marks unset hashes. The account now gets a Samba line it
  // lacked before.
  account.lm = account.nt = std::string(32, 'X');
  account.hasSamba = true;
  account.changeTime = static_cast<unsigned>(kNow);
  ExpectFiles();
}

TEST_F(UserRecords, NullPasswordLocksANewAccount) {
  ExpectChange([](VELTUSERDB *handle) {
    VELTUSER *user = nullptr;
    STORE_CHECK(VELTUserAlloc(&user, "locked", nullptr, 1600, 100, nullptr, nullptr, nullptr, -1, 0, nullptr, 0) == 0);
    // Clearing szPasswd after the allocation means Set receives no password at all.
    user->szPasswd = nullptr;
    STORE_CHECK(VELTUserDBSet(handle, nullptr, 0, user) == 0);
    VELTUserFree(user);
    return 0;
  });
  // "!" in the password field locks the account. The minimum is 0 because the no-change flag is 0,
  // and an expire day of -1 leaves expiry empty.
  EXPECT_NE(root_.readFile("/etc/shadow").find("locked:!:19675:0:99999:7:::\n"), std::string::npos);
  // With no password, both Samba hash columns get the 32-'X' unset value.
  EXPECT_NE(root_.readFile("/usr/velt/etc/private/smbpasswd")
                .find("locked:1600:" + std::string(32, 'X') + ":" + std::string(32, 'X') + ":"),
            std::string::npos);
  ExpectPwckAccepts();
}

// Renaming moves all five records; the name sharing the uid keeps its uid
// record, and the new name's comes after it.
TEST_F(UserRecords, RenameMovesTheRecordsAndKeepsUidSharers) {
  ExpectChange([](VELTUSERDB *handle) {
    VELTUSER *user = nullptr, *renamed = nullptr;
    STORE_CHECK(VELTUserDBGet(handle, "O.BRIEN0006", &user) == 0);
    STORE_CHECK(VELTUserAlloc(&renamed, "obrien", user->szPasswd, user->uid, user->gid, user->szDesc, user->szHome,
                              user->szShell, user->expireDay, user->noPasswdChange, user->szMail,
                              user->privilege) == 0);
    // The rename is a Set under the old key with a block carrying the new name.
    STORE_CHECK(VELTUserDBSet(handle, "O.BRIEN0006", 11, renamed) == 0);
    // The uid store is keyed by uid, not name, so it is not probed here.
    for (VELTBDB *store : {handle->pPWDName, handle->pPWDSMB, handle->pPWDVeltser, handle->pPWDShadow}) {
      void *value = nullptr;
      int size = 0;
      // Key lengths count the terminating NUL: 12 for the 11-byte old key and 7 for "OBRIEN".
      STORE_CHECK(VELTBDbGet(store, "O.BRIEN0006", 12, &value, &size) == -1);
      STORE_CHECK(VELTBDbGet(store, "OBRIEN", 7, &value, &size) == 0);
      free(value);
    }
    VELTUserFree(user);
    VELTUserFree(renamed);
    return 0;
  });
  // Only the name and the two times change; uid, hash and the other fields stay as generated.
  userfixture::Account &account = Account("o.brien0006");
  account.name = "obrien";
  account.lastChange = 19675;
  account.changeTime = static_cast<unsigned>(kNow);
  ExpectFiles();
  ExpectPwckAccepts();
}

TEST_F(UserRecords, DeleteRemovesOnlyThatNameOfASharedUid) {
  ExpectChange([](VELTUSERDB *handle) {
    // This is the upper-cased key of the account that the erase_if below drops from the
    // expectation.
    STORE_CHECK(VELTUserDBDelete(handle,
                                 "\xCE\x95\xCE\x9B\xCE\x88\xCE\x9D\xCE\x97"
                                 "0005") == 0);
    // The second delete of the same key finds nothing and reports not-found rather than succeeding
    // again.
    STORE_CHECK(VELTUserDBDelete(handle,
                                 "\xCE\x95\xCE\x9B\xCE\x88\xCE\x9D\xCE\x97"
                                 "0005") == -1 &&
                VLIBErrGet() == VLIB_ERR_USER_NOT_FOUND);
    // A domain user cannot be deleted through this call; only the -1 result is checked.
    STORE_CHECK(VELTUserDBDelete(handle, "VELTDOM\\DOM0") == -1);
    return 0;
  });
  // Only that one name leaves the expectation. ExpectFiles then shows that the other names sharing
  // its uid keep all their lines.
  std::erase_if(files_.accounts, [](const auto &a) {
    return a.name ==
           "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7"
           "0005";
  });
  ExpectFiles();
}

// guestSupport is handed to InstallUserFiles. deleted is compared only through its value shifted
// right by 8.
struct ProtectedCase {
  const char *name;
  const char *key;
  const char *guestSupport;
  int deleted;  // 0 deleted, else the error code
};

// Lets gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const ProtectedCase &param, std::ostream *out) { *out << param.name; }

class ProtectedUsers : public testing::TestWithParam<ProtectedCase> {};

TEST_P(ProtectedUsers, DeleteFollowsTheUidAndGuestSupport) {
  // Uses its own root because the guest-support setting is fixed when the files are installed.
  ApplianceRoot root;
  InstallUserFiles(root, userfixture::Generate(3, 0, false), GetParam().guestSupport);
  const char *key = GetParam().key;
  auto result = root.runBody([key] {
    VELTUSERDB *handle = VELTUserDBOpen();
    int deleted = VELTUserDBDelete(handle, key) == 0 ? 0 : VLIBErrGet();
    VELTUserDBClose(handle);
    // An exit status keeps only 8 bits, so the child returns the error code shifted right by 8 and
    // the parent compares the same shift; success stays 0.
    return deleted >> 8;
  });
  EXPECT_EQ(result.exitStatus, GetParam().deleted >> 8);
}

// admin and root cannot be deleted, and neither can guest while guest support is on. Guest without
// guest support and a plain user can be deleted.
INSTANTIATE_TEST_SUITE_P(Uids, ProtectedUsers,
                         testing::Values(ProtectedCase{"Admin", "ADMIN", "yes", VLIB_ERR_USER_UNDELETABLE},
                                         ProtectedCase{"Root", "ROOT", "no", VLIB_ERR_USER_UNDELETABLE},
                                         ProtectedCase{"GuestWithGuestSupport", "GUEST", "yes",
                                                       VLIB_ERR_USER_UNDELETABLE},
                                         ProtectedCase{"GuestWithoutGuestSupport", "GUEST", "no", 0},
                                         ProtectedCase{"PlainUser", "USER0000", "yes", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UserRecords, ProtectedUserIsRewrittenInPlace) {
  ExpectChange([](VELTUSERDB *handle) {
    VELTUSER *user = nullptr, *changed = nullptr;
    STORE_CHECK(VELTUserDBGet(handle, "ADMIN", &user) == 0);
    // "admin" upper-cases to the same key ADMIN, so the protected record is rewritten in place.
    STORE_CHECK(VELTUserAlloc(&changed, "admin", user->szPasswd, 1024, 100, "The administrator", user->szHome,
                              user->szShell, -1, 0, nullptr, 31) == 0);
    STORE_CHECK(VELTUserDBSet(handle, "ADMIN", 5, changed) == 0);
    STORE_CHECK(VELTUserAlloc(&changed, "admin2", user->szPasswd, 1024, 100, nullptr, nullptr, nullptr, -1, 0, nullptr,
                              31) == 0);
    // A different name would move the record off the ADMIN key, which deletes the protected name,
    // so the Set is refused with the undeletable code.
    STORE_CHECK(VELTUserDBSet(handle, "ADMIN", 5, changed) == -1 && VLIBErrGet() == VLIB_ERR_USER_UNDELETABLE);
    VELTUserFree(user);
    VELTUserFree(changed);
    return 0;
  });
  // Only the description and the two times change for admin.
  userfixture::Account &admin = Account("admin");
  admin.desc = "The administrator";
  admin.lastChange = 19675;
  admin.changeTime = static_cast<unsigned>(kNow);
  ExpectFiles();
}

// Null fields leave home, shell, description or mail for the store to fill in. refused names the
// exact error expected.
struct HostileCase {
  const char *name;
  const char *userName, *home, *shell, *desc, *mail;
  VLIBERRCODE refused;  // 0: stored
};

void PrintTo(const HostileCase &param, std::ostream *out) { *out << param.name; }

// Reuses the UserRecords fixture, so each case runs on freshly generated files with its own root.
class HostileFields : public UserRecords, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFields, AreRefusedOrStoredWithoutChangingAnotherLine) {
  const HostileCase &c = GetParam();
  ExpectChange([&c](VELTUSERDB *handle) {
    VELTUSER *user = nullptr;
    // Every case uses uid 2500, gid 100 and the same password, so only the hostile fields differ
    // between cases.
    STORE_CHECK(
        VELTUserAlloc(&user, c.userName, "Secr3tPassw0rd", 2500, 100, c.desc, c.home, c.shell, -1, 0, c.mail, 0) == 0);
    int stored = VELTUserDBSet(handle, nullptr, 0, user);
    VELTUserFree(user);
    // Stored cases must succeed, and refused cases must fail with exactly the listed code.
    STORE_CHECK(c.refused == 0 ? stored == 0 : stored == -1 && VLIBErrGet() == c.refused);
    return 0;
  });
  // Every fixture line is still there, unchanged, and nothing else appeared
  // but the one user.
  std::string passwd = root_.readFile("/etc/passwd");
  std::string expected = userfixture::PasswdText(files_.accounts);
  // A refusal leaves passwd byte for byte as generated. A stored user adds exactly one line with
  // six colons (seven fields), so no field split a line or added a field.
  if (c.refused != 0) {
    EXPECT_EQ(passwd, expected);
  } else {
    EXPECT_EQ(std::count(passwd.begin(), passwd.end(), '\n'), std::count(expected.begin(), expected.end(), '\n') + 1);
    EXPECT_EQ(std::count(passwd.begin(), passwd.end(), ':'), std::count(expected.begin(), expected.end(), ':') + 6);
    // pwck refuses every name over 32 bytes, --badname or not.
    if (strlen(c.userName) <= 32) ExpectPwckAccepts();
  }
  // The password must not appear in any syslog message, whether the user was stored or refused.
  for (const std::string &message : root_.syslogMessages()) EXPECT_EQ(message.find("Secr3t"), std::string::npos);
}

// A user an older build named "a  b" (a run of blanks, which no name given
// now holds) is written back under its old key as it is stored; another
// spelling of the same key is refused.
TEST_F(UserRecords, ANameAnOlderBuildGaveIsWrittenBackAsItIs) {
  // Turns user0010 into "a  b" and regenerates all four texts, because SetUp installed them before
  // the change.
  userfixture::Account &planted = Account("user0010");
  planted.name = "a  b";
  planted.home = "/var/services/homes/a  b";
  files_.passwd = userfixture::PasswdText(files_.accounts);
  files_.shadow = userfixture::ShadowText(files_.accounts);
  files_.settings = userfixture::SettingsText(files_.accounts, files_.currentUid);
  files_.smbpasswd = userfixture::SmbpasswdText(files_.accounts);
  InstallUserFiles(root_, files_);
  ExpectChange([](VELTUSERDB *handle) {
    VELTUSER *user = nullptr;
    // The lookup uses the upper-cased key of the planted name.
    STORE_CHECK(VELTUserDBGet(handle, "A  B", &user) == 0);
    user->szName = const_cast<char *>("a  B");
    STORE_CHECK(VELTUserDBSet(handle, "A  B", 4, user) == -1 && VLIBErrGet() == VLIB_ERR_BAD_USER_NAME);
    user->szName = const_cast<char *>("a  b");
    user->szDesc = const_cast<char *>("changed");
    STORE_CHECK(VELTUserDBSet(handle, "A  B", 4, user) == 0);
    VELTUserFree(user);
    return 0;
  });
  planted.desc = "changed";
  planted.lastChange = 19675;
  planted.changeTime = static_cast<unsigned>(kNow);
  ExpectFiles();
  ExpectPwckAccepts();
}

// 65 one-byte code points, one more than the 64 that UserNames.Rules accepts.
const std::string kLongName(65, 'a');
// 64 code points of 2 bytes whose upper case takes three code points of 2
// bytes: the key grows to 384 bytes and still fits (no name of 64 code
// points passes 492 bytes upper-cased; longer names come only from files).
const std::string kGrowingName = [] {
  std::string name;
  for (int i = 0; i < 64; ++i) name += "\xCE\x90";
  return name;
}();

// Names are refused for separators, line breaks, quotes, commas, brackets, '%', '\\', more than 64
// code points, invalid UTF-8, a leading hyphen, a trailing blank, a run of blanks, "." and "..".
// Home and shell must be absolute paths without ':' or line breaks. Mail may not hold ':' and a
// description may not hold CR, but every other character listed is stored.
INSTANTIATE_TEST_SUITE_P(
    Fields, HostileFields,
    testing::Values(
        HostileCase{"ColonInName", "a:b", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"NewlineInName", "a\nroot", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"QuoteInName", "a\"b", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"CommaInName", "a,b", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"BracketsInName", "[global]", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"PercentInName", "a%s", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"BackslashInName", "DOM\\x", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"SixtyFiveCodePoints", kLongName.c_str(), nullptr, nullptr, nullptr, nullptr,
                    VLIB_ERR_BAD_USER_NAME},
        HostileCase{"NotUtf8",
                    "a\xFF\xFE"
                    "b",
                    nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"LeadingHyphen", "-x", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"TrailingBlank", "x ", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"GrowsWhenUpperCased", kGrowingName.c_str(), nullptr, nullptr, nullptr, nullptr, 0},
        HostileCase{"ColonInHome", "h", "/x:y", nullptr, nullptr, nullptr, VLIB_ERR_BAD_PARAMETER},
        HostileCase{"RelativeHome", "h", "x/y", nullptr, nullptr, nullptr, VLIB_ERR_BAD_PARAMETER},
        HostileCase{"NewlineInShell", "h", nullptr, "/bin/sh\nroot::0:0:::", nullptr, nullptr, VLIB_ERR_BAD_PARAMETER},
        HostileCase{"RelativeShell", "h", nullptr, "sh", nullptr, nullptr, VLIB_ERR_BAD_PARAMETER},
        HostileCase{"ColonInMail", "h", nullptr, nullptr, nullptr, "a:31:b", VLIB_ERR_BAD_PARAMETER},
        HostileCase{"CarriageReturnInDescription", "h", nullptr, nullptr, "a\rb", nullptr, VLIB_ERR_BAD_PARAMETER},
        HostileCase{"DescriptionWithEveryOtherCharacter", "h", nullptr, nullptr, "\"q\": a,b [c] 50% \\ ;", nullptr, 0},
        HostileCase{"SixtyFourCodePoints",
                    "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
                    "\xE4\xB8\xAD\xE4\xB8\xAD",
                    nullptr, nullptr, nullptr, nullptr, 0},
        HostileCase{"InnerBlank", "a b", nullptr, nullptr, nullptr, nullptr, 0},
        // No new user is given a run of blanks, "." or ".." (VELTUserNameIsValid).
        HostileCase{"RunOfBlanks", "a  b", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"Dot", ".", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"DotDot", "..", nullptr, nullptr, nullptr, nullptr, VLIB_ERR_BAD_USER_NAME},
        HostileCase{"ThreeDots", "...", nullptr, nullptr, nullptr, nullptr, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// VELTUserNameIsValid returns 1 or 0 and needs no store.
TEST(UserNames, Rules) {
  std::string chinese64, chinese65;
  // Each code point is three bytes, so chinese64 is 192 bytes and is valid while chinese65 is not:
  // the limit counts code points, not bytes.
  for (int i = 0; i < 64; ++i) chinese64 += "\xE4\xB8\xAD";
  chinese65 = chinese64 + "\xE4\xB8\xAD";
  struct Case {
    std::string name;
    int valid;
  };
  // Samba folds a run of blanks in a list into one blank: "a  b" reads as
  // "a b", another name. "." and ".." name no home folder of their own.
  const Case cases[] = {{"alice", 1}, {chinese64, 1},   {chinese65, 0}, {"-x", 0},   {" x", 0},   {"x ", 0},
                        {"a/b", 0},   {"a b.c-d_e", 1}, {"", 0},        {"\xC3", 0}, {"a  b", 0}, {"a b c", 1},
                        {"a   b", 0}, {"a\t\tb", 0},    {".", 0},       {"..", 0},   {"...", 1},  {".a", 1}};
  // "\xC3" alone is a truncated UTF-8 sequence and is refused.
  for (const Case &c : cases) EXPECT_EQ(VELTUserNameIsValid(c.name.c_str()), c.valid) << c.name;
  // A null name counts as invalid.
  EXPECT_EQ(VELTUserNameIsValid(nullptr), 0);
}

TEST_F(UserRecords, GetByUidReadsTheDefaultStore) {
  // VELTUserGetByUid opens the default store itself, so no handle is passed.
  auto result = root_.runBody([] {
    VELTUSER *user = nullptr;
    STORE_CHECK(VELTUserGetByUid(1024, &user) == 0 && strcmp(user->szName, "admin") == 0);
    // uid 2999 has no record, so the call fails with not-found.
    STORE_CHECK(VELTUserGetByUid(2999, &user) == -1 && VLIBErrGet() == VLIB_ERR_USER_NOT_FOUND);
    STORE_CHECK(VELTUserGetByUid(1031, &user) == 0);  // the first of the names sharing it
    STORE_CHECK(strcmp(user->szName,
                       "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7"
                       "0005") == 0);
    VELTUserFree(user);
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
}

struct FreeUidCase {
  const char *name;
  int current;                // "#CURRENT_UID", 0 for none
  int firstTaken, lastTaken;  // uids with a record (inclusive range)
  int expected;
};

void PrintTo(const FreeUidCase &param, std::ostream *out) { *out << param.name; }

class FreeUid : public testing::TestWithParam<FreeUidCase> {};

TEST_P(FreeUid, SearchesFromTheLastUidHandedOut) {
  // mkdtemp replaces the XXXXXX in place, hence a writable array, and creates the folder.
  char folder[] = "/tmp/free_uid_test.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // Only the uid store is opened; the rest of the handle stays zeroed.
  VELTUSERDB handle{};
  handle.pPWDUID = VELTBDbOpen((std::string(folder) + "/uid").c_str(), O_RDWR | O_CREAT, 1);
  ASSERT_NE(handle.pPWDUID, nullptr);
  const FreeUidCase &c = GetParam();
  // current 0 writes no current-uid record, which is how the without-current case is set up.
  if (c.current != 0) {
    ASSERT_EQ(VELTBDbSet(handle.pPWDUID, VELT_BDB_KEY_CURRENT_UID, VELT_BDB_KEY_CURRENT_UID_LENGTH, &c.current,
                         sizeof c.current),
              0);
  }
  for (int uid = c.firstTaken; uid <= c.lastTaken; ++uid) {
    // 12 bytes hold any int in "%06d" with its sign and NUL. Key length 7 counts six digits and
    // the NUL, matching uids such as 1024 padded to "001024".
    char key[12];
    snprintf(key, sizeof key, "%06d", uid);
    // The value is "U" with its NUL; only the presence of the key matters.
    ASSERT_EQ(VELTBDbSet(handle.pPWDUID, key, 7, "U", 2), 0);
  }
  // For example, NextAfterCurrent has current 1500 with 1024..1501 taken, so 1501 is skipped and
  // 1502 returned.
  EXPECT_EQ(VELTUserGetFreeUid(&handle), c.expected);
  if (c.expected < 0) {
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_NO_FREE_UID);
  }
  VELTBDbClose(handle.pPWDUID);
  std::filesystem::remove_all(folder);
}

// The cases show a range of 1024..3072. A current of 3072 wraps to 1024, which is taken, giving
// 1025. With every uid taken the result is -1. Without a current record the largest taken uid,
// 1030, acts as current, giving 1031. A current of 5, below the range, gives 1027, the first free
// uid above 1024..1026.
INSTANTIATE_TEST_SUITE_P(Stores, FreeUid,
                         testing::Values(FreeUidCase{"AfterTheLastOfTheRangeWrapsToTheStart", 3072, 1024, 1024, 1025},
                                         FreeUidCase{"EveryUidTaken", 3072, 1024, 3072, -1},
                                         FreeUidCase{"NextAfterCurrent", 1500, 1024, 1501, 1502},
                                         FreeUidCase{"WithoutCurrentTheLastUidCounts", 0, 1024, 1030, 1031},
                                         FreeUidCase{"CurrentBelowTheRange", 5, 1024, 1026, 1027}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
