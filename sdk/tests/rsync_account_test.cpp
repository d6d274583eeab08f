// Network-backup accounts in the rsync daemon's files, edited inside a
// throwaway appliance root and then used by Debian's real rsync daemon and
// client on the root's own loopback.
#include <fcntl.h>
#include <net/if.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "velt/rsync.h"

namespace {

using approot::ApplianceRoot;

// installStandIn records each run of this script in the root's command log; recordedCommands()
// later compares those runs as "stop" and "start" lines.
constexpr const char *kScript = "/usr/velt/etc/rc.d/S84rsyncd.sh";

// Global settings, an indented "auth users" line and two modules.
std::string Conf(const std::string &authUsers) {
  // With an empty authUsers, no auth line is written at all; otherwise the line is followed by a
  // newline. Both the starting conf and the expected conf go through this function, so they can
  // differ only in that line and in appendedToConf.
  return "uid = root\ngid = root\nuse chroot = no\npid file = /var/run/rsyncd.pid\n"
         "secrets file = /etc/rsyncd.secrets\n" +
         (authUsers.empty() ? "" : authUsers + "\n") +
         "\n[NetBackup]\n\tpath = /volume1/NetBackup\n\tread only = no\n"
         "[photo]\n\tpath = /volume1/photo\n";
}

struct ChangeCase {
  const char *name;
  std::string authUsers;  // the conf's line before ("" for none)
  std::string secrets;    // nullptr-like "": no secrets file
  const char *oldName;
  const char *newName;
  const char *password;
  int operation;
  // This is the expected exit status of the body, which maps the library's 0 to 0 and any other
  // return to 1.
  int result;
  std::string expectedAuthUsers;
  std::string expectedSecrets;
  std::vector<std::string> expectedScript;
  // The AddWithoutAuthLineAppendsOne case uses this field: when the conf has no auth line, the
  // library appends one after the modules.
  std::string appendedToConf = "";  // a line added at the end of the conf
};

void PrintTo(const ChangeCase &param, std::ostream *out) { *out << param.name; }

class RsyncAccountChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(RsyncAccountChange, EditsBothFiles) {
  ApplianceRoot root;
  const ChangeCase &param = GetParam();
  root.writeFile("/etc/rsyncd.conf", Conf(param.authUsers));
  if (!param.secrets.empty()) root.writeFile("/etc/rsyncd.secrets", param.secrets, 0600);
  root.installStandIn(kScript);
  // Emptying the log first lets the refusal cases compare the recorded commands against kNothing,
  // the empty list.
  root.writeFile("/.approot/commands.log", "");
  auto result = root.runBody([&param] {
    // With umask 0, the mode checked below is exactly the mode the library sets, and is not
    // narrowed by the process umask.
    umask(0);
    return VELTNetBackupSetServerPasswd(param.oldName, param.newName, param.password, param.operation) == 0 ? 0 : 1;
  });
  EXPECT_EQ(result.exitStatus, param.result);
  // Every case checks the whole conf, so changes to the globals or the two modules would also
  // fail.
  EXPECT_EQ(root.readFile("/etc/rsyncd.conf"), Conf(param.expectedAuthUsers) + param.appendedToConf);
  // A missing secrets file reads as "", which is also how a case says that no file is expected.
  EXPECT_EQ(root.readFileIfExists("/etc/rsyncd.secrets").value_or(""), param.expectedSecrets);
  EXPECT_EQ(root.recordedCommands(), param.expectedScript);
  // Only a successful add or rename is expected to leave the secrets file at mode 0640, owned by
  // uid 0 and group 25. A failure or a delete skips this check.
  if (param.result == 0 && param.operation != VELT_RSYNC_DELETE) {
    struct stat status {};
    ASSERT_EQ(stat(root.hostPath("/etc/rsyncd.secrets").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_gid, 25u);
  }
}

// A successful change stops the daemon and then starts it. If the change fails after the stop,
// kStopOnly leaves the daemon stopped. Input that is refused up front runs neither.
const std::vector<std::string> kStopStart = {std::string(kScript) + " stop", std::string(kScript) + " start"};
const std::vector<std::string> kStopOnly = {std::string(kScript) + " stop"};
const std::vector<std::string> kNothing = {};

// Some worked outcomes. Adding "admin" lists and stores it as "root". A rewritten auth line loses
// its leading blanks, but a line that already lists the name in any case is kept as it was. A
// rename keeps the name's position in the list. Deleting the last name leaves "auth users =". A
// second add keeps the old secret first. Refused are: names with a comma, colon, newline, blank or
// hash; a 15-byte name; a password with a newline; a list that would pass 127 bytes; a missing
// password; and operation 4.
INSTANTIATE_TEST_SUITE_P(
    Changes, RsyncAccountChange,
    testing::Values(ChangeCase{"AddAdminAsRoot", "  auth users = rsync", "rsync:aaa\n", nullptr, "admin", "kePw", 1, 0,
                               "auth users = rsync,root", "rsync:aaa\nroot:kePw\n", kStopStart},
                    ChangeCase{"AddListedNameAnyCase", "\tauth users = ROOT", "", nullptr, "root", "p:w", 1, 0,
                               "\tauth users = ROOT", "root:p:w\n", kStopStart},
                    ChangeCase{"RenameKeepsPlace", "  auth users = rsync,guest", "rsync:old\nguest:g\n", "rsync",
                               "root", "new", 2, 0, "auth users = root,guest", "root:new\nguest:g\n", kStopStart},
                    ChangeCase{"DeleteLastName", "auth users = rsync", "rsync:x\nroot:y\n", "rsync", nullptr, nullptr,
                               3, 0, "auth users =", "root:y\n", kStopStart},
                    ChangeCase{"DeleteWithoutAuthLine", "", "rsync:x\n", "rsync", nullptr, nullptr, 3, 0, "", "",
                               kStopStart},
                    ChangeCase{"DeleteWithoutSecretsFile", "auth users = rsync", "", "rsync", nullptr, nullptr, 3, 1,
                               "auth users =", "", kStopOnly},
                    ChangeCase{"AddWithoutAuthLineAppendsOne", "", "", nullptr, "rsync", "pw", 1, 0, "", "rsync:pw\n",
                               kStopStart, "auth users = rsync\n"},
                    ChangeCase{"AddTwiceKeepsTheOldLineFirst", "auth users = rsync", "rsync:first\n", nullptr, "rsync",
                               "second", 1, 0, "auth users = rsync", "rsync:first\nrsync:second\n", kStopStart},
                    // Refused before the daemon is stopped, both files unchanged.
                    ChangeCase{"NameWithComma", "auth users = rsync", "rsync:x\n", nullptr, "a,b", "pw", 1, 1,
                               "auth users = rsync", "rsync:x\n", kNothing},
                    ChangeCase{"NameWithColon", "auth users = rsync", "rsync:x\n", nullptr, "a:b", "pw", 1, 1,
                               "auth users = rsync", "rsync:x\n", kNothing},
                    ChangeCase{"NameWithNewline", "auth users = rsync", "rsync:x\n", nullptr, "a\nsecrets file = /x",
                               "pw", 1, 1, "auth users = rsync", "rsync:x\n", kNothing},
                    ChangeCase{"NameWithBlankOrHash", "auth users = rsync", "rsync:x\n", "rsync", "a #b", "pw", 2, 1,
                               "auth users = rsync", "rsync:x\n", kNothing},
                    ChangeCase{"NameOf15Bytes", "auth users = rsync", "rsync:x\n", nullptr, "abcdefghijklmno", "pw", 1,
                               1, "auth users = rsync", "rsync:x\n", kNothing},
                    ChangeCase{"PasswordWithNewline", "auth users = rsync", "rsync:x\n", "rsync", "rsync",
                               "pw\nroot:pw", 2, 1, "auth users = rsync", "rsync:x\n", kNothing},
                    ChangeCase{"ListPast127", "auth users = " + std::string(100, 'a') + ",bbbbbbbbbbbb", "", nullptr,
                               "cccccccccccccc", "pw", 1, 1, "auth users = " + std::string(100, 'a') + ",bbbbbbbbbbbb",
                               "", kNothing},
                    ChangeCase{"MissingArguments", "auth users = rsync", "rsync:x\n", nullptr, "rsync", nullptr, 1, 1,
                               "auth users = rsync", "rsync:x\n", kNothing},
                    ChangeCase{"UnknownOperation", "auth users = rsync", "rsync:x\n", "rsync", "rsync", "pw", 4, 1,
                               "auth users = rsync", "rsync:x\n", kNothing}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RsyncPassword, ReadsTheAccountsLine) {
  ApplianceRoot root;
  root.writeFile("/etc/rsyncd.secrets", "rsync:one\nroot:abc:def\nbad\n", 0640);
  auto result = root.runBody([] {
    char buffer[64];
    // Four bytes hold exactly "one" and its terminator, so this line checks that a buffer exactly
    // that size is accepted.
    char small[4];
    // "admin" reads root's line, and the password is everything after the first colon, so
    // "abc:def" keeps its second colon.
    if (VELTNetBackupGetServerPasswd("admin", buffer, sizeof buffer) != 0 || std::strcmp(buffer, "abc:def")) return 1;
    if (VELTNetBackupGetServerPasswd("rsync", small, sizeof small) != 0 || std::strcmp(small, "one")) return 2;
    // An account with no line returns -1, and so does a line like "bad" that has no colon.
    if (VELTNetBackupGetServerPasswd("guest", buffer, sizeof buffer) != -1) return 3;
    if (VELTNetBackupGetServerPasswd("bad", buffer, sizeof buffer) != -1) return 4;
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0);
}

struct PasswordLineCase {
  const char *name;
  const char *secrets;
  const char *account;
  const char *password;  // nullptr: none found
};

void PrintTo(const PasswordLineCase &param, std::ostream *out) { *out << param.name; }

class RsyncPasswordLine : public testing::TestWithParam<PasswordLineCase> {};

// A line is an account's only when it begins with the account's name and
// ":"; the name elsewhere in a line (another account's password text, a
// longer name) is not its line.
TEST_P(RsyncPasswordLine, IsTheOneBeginningWithTheName) {
  const PasswordLineCase &param = GetParam();
  ApplianceRoot root;
  root.writeFile("/etc/rsyncd.secrets", param.secrets, 0640);
  auto result = root.runBody([&param] {
    // The buffer starts zeroed, so a failed lookup prints "-1 " followed by an empty password.
    char buffer[64] = {};
    int got = VELTNetBackupGetServerPasswd(param.account, buffer, sizeof buffer);
    std::printf("%d %s", got, buffer);
    // The output is flushed before returning, so the printed text is not left in stdio's buffer
    // when standardOutput is captured.
    std::fflush(stdout);
    return 0;
  });
  // A found password is expected as "0 " plus the password; anything not found is expected as "-1
  // " with nothing after it.
  EXPECT_EQ(result.standardOutput, param.password != nullptr ? std::string("0 ") + param.password : "-1 ");
}

// Matching is anchored at the start of a line: "xroot:abc" inside rsync's password is not root's
// line, "xrsync:" is not rsync's, a line starting with "#" is skipped, and an empty name never
// matches ":orphan".
INSTANTIATE_TEST_SUITE_P(
    Files, RsyncPasswordLine,
    testing::Values(PasswordLineCase{"NameInsideAnotherPassword", "rsync:xroot:abc\nroot:real\n", "root", "real"},
                    PasswordLineCase{"AdminReadsRootsLine", "rsync:xroot:abc\nroot:real\n", "admin", "real"},
                    PasswordLineCase{"LongerNameFirst", "xrsync:other\nrsync:mine\n", "rsync", "mine"},
                    PasswordLineCase{"OnlyInsideOtherLines", "rsync:xroot:abc\n", "root", nullptr},
                    PasswordLineCase{"CommentedOut", "#root:old\nroot:new\n", "root", "new"},
                    PasswordLineCase{"EmptyName", ":orphan\n", "", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// The hash is 13 characters long and starts with the fixed salt "ke". The same input always gives
// the same hash, and a change of case gives a different one.
TEST(RsyncPassword, HashIsTraditionalDesWithTheSalt) {
  char buffer[32];
  ASSERT_EQ(VELTNetBkpCryptPass("secret", buffer, sizeof buffer), 0);
  EXPECT_EQ(std::strlen(buffer), 13u);
  EXPECT_EQ(std::string(buffer, 2), "ke");
  char again[32];
  ASSERT_EQ(VELTNetBkpCryptPass("secret", again, sizeof again), 0);
  EXPECT_STREQ(buffer, again);
  char other[32];
  ASSERT_EQ(VELTNetBkpCryptPass("Secret", other, sizeof other), 0);
  EXPECT_STRNE(buffer, other);
  // A six-byte buffer receives the first five characters of the hash and a terminator, so the
  // output is truncated rather than refused.
  char cut[6];
  ASSERT_EQ(VELTNetBkpCryptPass("secret", cut, sizeof cut), 0);
  EXPECT_EQ(std::string(cut), std::string(buffer, 5));
  // A null password, or a negative buffer size, is refused with -1.
  EXPECT_EQ(VELTNetBkpCryptPass(nullptr, buffer, 4), -1);
  EXPECT_EQ(VELTNetBkpCryptPass("x", buffer, -1), -1);
}

TEST(RsyncReservedNames, AreRootAdminAndRsync) {
  // The reserved names are matched without regard to case; "rsync2", the empty string and null are
  // not reserved.
  for (const char *name : {"root", "ADMIN", "Rsync"}) EXPECT_EQ(NetBackupIsReservedName(name), 1) << name;
  for (const char *name : {"guest", "rsync2", "", static_cast<const char *>(nullptr)})
    EXPECT_EQ(NetBackupIsReservedName(name), 0);
}

// Brings the loopback of the root's own network namespace up.
bool LoopbackUp() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  // The comma expression sets IFF_UP and writes the flags back only after reading them has
  // succeeded, so flags from a failed read are never written.
  bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
            (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  if (fd >= 0) close(fd);
  return up;
}

// Runs the rsync client quietly; its exit status.
int RsyncList(const char *user, const char *password) {
  pid_t child = fork();
  if (child == 0) {
    // The rsync client takes its password from RSYNC_PASSWORD, so it never stops to prompt for
    // one.
    setenv("RSYNC_PASSWORD", password, 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::string url = std::string("rsync://") + user + "@127.0.0.1:8730/NetBackup/";
    // --contimeout and --timeout put a limit on each attempt. If exec fails, the child exits with
    // 127, which counts as a failure.
    execl("/usr/bin/rsync", "rsync", "--contimeout=5", "--timeout=10", url.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A client killed by a signal returns -1, so it is never mistaken for a successful listing.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the rsync daemon of the root's "/etc/rsyncd.conf" on 127.0.0.1
// port 8730 for at most a minute; returns once user gets in with password
// (or after five seconds).
pid_t StartDaemon(const char *user, const char *password) {
  pid_t daemon = fork();
  if (daemon == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    // The alarm is kept across execl, so a daemon that is never stopped dies after 60 seconds.
    alarm(60);  // bounded life
    // --no-detach keeps the daemon in this forked process, so the pid returned here is the one
    // StopDaemon signals and reaps.
    execl("/usr/bin/rsync", "rsync", "--daemon", "--no-detach", "--address=127.0.0.1", "--port=8730",
          "--config=/etc/rsyncd.conf", static_cast<char *>(nullptr));
    _exit(127);
  }
  // Up to 50 tries, 100 ms apart, give about five seconds. A daemon that never accepts the user is
  // still returned, and the listings that follow then fail.
  for (int tries = 0; tries < 50 && RsyncList(user, password) != 0; ++tries) usleep(100000);
  return daemon;
}

void StopDaemon(pid_t daemon) {
  kill(daemon, SIGTERM);
  waitpid(daemon, nullptr, 0);
}

// The daemon lets each account in with the hash the appliance's clients
// send as password, refuses a wrong one, and refuses an account once it is
// deleted.
TEST(RsyncDaemon, AcceptsTheAccountsWeWrite) {
  ApplianceRoot root;
  root.writeFile("/etc/rsyncd.conf", Conf("auth users = guest"));
  root.makeFolder("/volume1/NetBackup");
  root.writeFile("/volume1/NetBackup/file", "data");
  root.installStandIn(kScript);
  root.installProgram("/usr/bin/rsync", "/usr/bin/rsync");
  auto result = root.runBody([] {
    // Exit code 90 separates a loopback that could not be brought up from a failed account check.
    if (!LoopbackUp()) return 90;
    char adminHash[32], rsyncHash[32];
    // The hashes, not the plain texts, are stored as secrets and sent as passwords.
    VELTNetBkpCryptPass("admin pass", adminHash, sizeof adminHash);
    VELTNetBkpCryptPass("rsync pass", rsyncHash, sizeof rsyncHash);
    if (VELTNetBackupSetServerPasswd(nullptr, "admin", adminHash, VELT_RSYNC_ADD) != 0 ||
        VELTNetBackupSetServerPasswd(nullptr, "rsync", rsyncHash, VELT_RSYNC_ADD) != 0)
      return 91;
    // The daemon is started only after both accounts are written, and it is polled until "root",
    // which got admin's line, can log in.
    pid_t daemon = StartDaemon("root", adminHash);
    int code = 0;
    // The checks run in order: codes 1 and 2 mean a stored account was refused, 3 means a wrong
    // password was accepted, 4 means guest got in while listed without any secret, 6 means rsync
    // still got in after its deletion, and 7 means the deletion also removed root.
    if (RsyncList("root", adminHash) != 0)
      code = 1;
    else if (RsyncList("rsync", rsyncHash) != 0)
      code = 2;
    else if (RsyncList("rsync", adminHash) == 0)
      code = 3;
    else if (RsyncList("guest", "") == 0)
      code = 4;
    else if (VELTNetBackupSetServerPasswd("rsync", nullptr, nullptr, VELT_RSYNC_DELETE) != 0)
      code = 5;
    else if (RsyncList("rsync", rsyncHash) == 0)
      code = 6;
    else if (RsyncList("root", adminHash) != 0)
      code = 7;
    StopDaemon(daemon);
    return code;
  });
  EXPECT_EQ(result.exitStatus, 0);
}

// A rename carries the account's stored secret to the new name, as the
// account API does when the password did not change: the secret read back
// is the account's own even when another account's password text holds
// "root:", and the daemon lets the renamed account in with it.
TEST(RsyncDaemon, ARenamedAccountKeepsItsOwnSecret) {
  ApplianceRoot root;
  root.writeFile("/etc/rsyncd.conf", Conf("auth users = rsync,root"));
  // rsync's password text contains "root:", so reading root's secret must skip this line.
  root.writeFile("/etc/rsyncd.secrets", "rsync:xroot:abc\n", 0640);
  root.makeFolder("/volume1/NetBackup");
  root.installStandIn(kScript);
  root.installProgram("/usr/bin/rsync", "/usr/bin/rsync");
  auto result = root.runBody([] {
    if (!LoopbackUp()) return 90;
    char adminHash[32], secret[64] = {};
    VELTNetBkpCryptPass("admin pass", adminHash, sizeof adminHash);
    if (VELTNetBackupSetServerPasswd(nullptr, "admin", adminHash, VELT_RSYNC_ADD) != 0) return 91;
    // The secret read back is admin's stored hash, and it is passed on to the rename just as it
    // was read.
    if (VELTNetBackupGetServerPasswd("admin", secret, sizeof secret) != 0) return 92;
    // rsync's old line is deleted first, so the rsync line left after the rename is the one the
    // rename writes.
    if (VELTNetBackupSetServerPasswd("rsync", nullptr, nullptr, VELT_RSYNC_DELETE) != 0 ||
        VELTNetBackupSetServerPasswd("admin", "rsync", secret, VELT_RSYNC_CHANGE) != 0)
      return 93;
    pid_t daemon = StartDaemon("rsync", adminHash);
    int code = RsyncList("rsync", adminHash) == 0 ? 0 : 1;
    // rsync's old password text must now be refused; code 2 means it still worked.
    if (code == 0 && RsyncList("rsync", "xroot:abc") == 0) code = 2;
    StopDaemon(daemon);
    return code;
  });
  EXPECT_EQ(result.exitStatus, 0);
}

}  // namespace
