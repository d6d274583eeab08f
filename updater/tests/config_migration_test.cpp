// The configuration migration after the flash, step by step on the files an
// old appliance has, inside the appliance root; the account files it writes
// are read by the shadow tools' pwck and grpck, smb.conf by Samba's testparm.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "config_migration.h"
#include "config_steps.h"
#include "eth0_mtu.h"
#include "net_sim.h"
#include "update_flags.h"
#include "updater_state.h"
#include "vlib/lock.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;
using testing::Contains;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

constexpr const char *kVeltInfo = "/etc/veltinfo.conf";

// An exit status holds only eight bits, so each body masks its result with 0xff; a step that
// returns -1, for example, comes back as 255, which is the failure value the tests expect.
int RunStep(ApplianceRoot &root, const std::function<int()> &step) { return root.runBody(step).exitStatus; }

// The result of UPDTUpdateConfig with only the given flags set (0 or 255).
int RunConfig(ApplianceRoot &root, const std::function<void(UpdateFlags &)> &set, bool saveOldConfig = false) {
  return RunStep(root, [&] {
    // Clear every flag before `set` runs, so that only the flags this test turns on take part in
    // the migration.
    gUpdateFlags = {};
    set(gUpdateFlags);
    // gSaveOldConfig decides whether the saved-configuration steps run; the SavedConfig tests pass
    // true here.
    gSaveOldConfig = saveOldConfig ? 1 : 0;
    return UPDTUpdateConfig() & 0xff;
  });
}

// Reads the mode with lstat, so a symlink at the path is reported as the link itself. Masking with
// 07777 keeps the permission bits together with the setuid, setgid and sticky bits.
mode_t ModeOf(const ApplianceRoot &root, const char *inRoot) {
  // The struct is zeroed, so a failed lstat yields mode 0 after the recorded failure.
  struct stat status {};
  EXPECT_EQ(lstat(root.hostPath(inRoot).c_str(), &status), 0) << inRoot;
  return status.st_mode & 07777;
}

// --- removals and their failures -------------------------------------------

TEST(ConfigMigration, RemovesTheOldFilesAndMissingOnesAreNoFailure) {
  ApplianceRoot root;
  // Four of these files have flags below; manutil.conf goes without any flag, as the check after
  // the run shows.
  for (const char *file : {"/usr/velt/etc/rc.atalk", "/usr/velt/etc/papd.conf", "/etc/profile",
                           "/usr/velt/etc/rc.d/S78JumboFrame.sh", "/usr/velt/etc/manutil.conf"})
    root.writeFile(file, "old\n");
  // php.ini is already gone.
  EXPECT_EQ(RunConfig(root,
                      [](UpdateFlags &f) {
                        // php.ini was never written, so this run also covers a removal whose
                        // target is already absent.
                        f.removeAtalkScript = f.removePapdConf = f.removeProfile = f.removeJumboFrameScript = 1;
                      }),
            0);
  for (const char *file : {"/usr/velt/etc/rc.atalk", "/usr/velt/etc/papd.conf", "/etc/profile",
                           "/usr/velt/etc/rc.d/S78JumboFrame.sh", "/usr/velt/etc/manutil.conf"})
    EXPECT_FALSE(root.exists(file)) << file;
  // An absent file must not produce a "Failed to remove" message, and every file written above
  // must be gone.
  EXPECT_THAT(root.syslogMessages(), Not(Contains(HasSubstr("Failed to remove"))));
}

TEST(ConfigMigration, OnlyTheFlaggedFilesGo) {
  ApplianceRoot root;
  root.writeFile("/usr/velt/etc/rc.atalk", "old\n");
  root.writeFile("/etc/profile", "old\n");
  // With no flags set, neither the AppleTalk script nor the profile may be touched.
  EXPECT_EQ(RunConfig(root, [](UpdateFlags &) {}), 0);
  EXPECT_TRUE(root.exists("/usr/velt/etc/rc.atalk"));
  EXPECT_TRUE(root.exists("/etc/profile"));
}

TEST(ConfigMigration, AFailedRemovalFailsTheMigrationButTheLaterStepsRun) {
  ApplianceRoot root;
  // A folder with content cannot be unlinked.
  root.writeFile("/usr/velt/etc/rc.atalk/keep", "x\n");
  root.writeFile("/usr/velt/etc/manutil.conf", "old\n");
  root.writeFile(kVeltInfo, "eventtest=\"1\"\n");
  // 255 is the masked failure, even though the removal of the event test key succeeds.
  EXPECT_EQ(RunConfig(root,
                      [](UpdateFlags &f) {
                        f.removeAtalkScript = 1;
                        f.removeEventTestKey = 1;
                      }),
            255);
  // The message names the path and gives the errno number together with its text.
  EXPECT_THAT(root.syslogMessages(),
              Contains(MatchesRegex("updater:[0-9]+\\(UPDTUpdateConfig\\) Failed to update "
                                    "\\[/usr/velt/etc/rc.atalk\\], errno=\\([0-9]+\\)\\[.*\\]")));
  // Although the removal failed, manutil.conf and the eventtest key are still removed by the later
  // steps.
  EXPECT_FALSE(root.exists("/usr/velt/etc/manutil.conf"));
  EXPECT_EQ(root.readFile(kVeltInfo), "");
}

TEST(ConfigMigration, AFailedPhpIniRemovalIsOnlyLogged) {
  ApplianceRoot root;
  // php.ini is removed without any flag; a folder that is not empty at that path makes the removal
  // fail.
  root.writeFile("/usr/velt/etc/php.ini/keep", "x\n");
  // That failure only reaches the log: the migration still returns 0.
  EXPECT_EQ(RunConfig(root, [](UpdateFlags &) {}), 0);
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("Failed to remove /usr/velt/etc/php.ini")));
}

TEST(ConfigMigration, AnAbsentEventTestKeyIsLoggedOnly) {
  ApplianceRoot root;
  root.writeFile(kVeltInfo, "unique=\"x\"\n");
  // Asking to remove a key the file lacks still returns 0; the message is logged and the other
  // keys stay unchanged.
  EXPECT_EQ(RunConfig(root, [](UpdateFlags &f) { f.removeEventTestKey = 1; }), 0);
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("Fail to remove key [eventtest] from /etc/veltinfo.conf")));
  EXPECT_EQ(root.readFile(kVeltInfo), "unique=\"x\"\n");
}

// --- saved configuration of early single-disk models ----------------------

TEST(SavedConfig, CopiesFirstThenRemovesTheBootFiles) {
  ApplianceRoot root;
  // The contents of /writeable/configs and /writeable/logs land side by side in the flat
  // s@vedconfig folder of the volume, which is /volume1 when the volume is left unchanged.
  root.writeFile("/writeable/configs/network", "ip=1\n");
  root.writeFile("/writeable/logs/messages", "boot\n");
  root.writeFile("/etc/rc", "#!/bin/sh\n");
  root.writeFile("/etc/fstab", "/dev/hda1 / ext3\n");
  EXPECT_EQ(RunConfig(
                root, [](UpdateFlags &) {}, /*saveOldConfig=*/true),
            0);
  EXPECT_EQ(root.readFileIfExists("/volume1/s@vedconfig/network"), "ip=1\n");
  EXPECT_EQ(root.readFileIfExists("/volume1/s@vedconfig/messages"), "boot\n");
  // The boot files /etc/rc and /etc/fstab are removed only after both copies succeed.
  EXPECT_FALSE(root.exists("/etc/rc"));
  EXPECT_FALSE(root.exists("/etc/fstab"));
}

TEST(SavedConfig, EmptyFoldersAreNoFailure) {
  ApplianceRoot root;
  root.makeFolder("/writeable/configs");
  root.makeFolder("/writeable/logs");
  root.writeFile("/etc/rc", "#!/bin/sh\n");
  EXPECT_EQ(RunConfig(
                root, [](UpdateFlags &) {}, /*saveOldConfig=*/true),
            0);
  // Two empty source folders still produce the saved folder, and the boot file is still removed.
  EXPECT_TRUE(root.exists("/volume1/s@vedconfig"));
  EXPECT_FALSE(root.exists("/etc/rc"));
}

TEST(SavedConfig, AFailedCopyKeepsTheBootFiles) {
  ApplianceRoot root;
  // Leaving out /writeable/logs makes its copy fail.
  root.makeFolder("/writeable/configs");
  // No logs folder: its copy fails.
  root.writeFile("/etc/rc", "#!/bin/sh\n");
  root.writeFile("/etc/fstab", "/dev/hda1 / ext3\n");
  EXPECT_EQ(RunConfig(
                root, [](UpdateFlags &) {}, /*saveOldConfig=*/true),
            255);
  // Because a copy failed, the boot files stay, so the old system can still start.
  EXPECT_TRUE(root.exists("/etc/rc"));
  EXPECT_TRUE(root.exists("/etc/fstab"));
  // The copy runs as a shell command with the volume path in single quotes; the message records
  // the exact command.
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("Failed to execute szCmd=[/bin/cp -a /writeable/logs/. "
                                                        "'/volume1/s@vedconfig']")));
}

TEST(SavedConfig, HostileVolumeNamesStayOnePath) {
  // Each name contains a space, a quote, a semicolon or a command substitution, and each must
  // still reach cp as one path.
  for (const char *volume : {"/volume 1", "/vol'ume", "/vol;ume", "/$(touch x)"}) {
    SCOPED_TRACE(volume);
    ApplianceRoot root;
    root.makeFolder(volume);
    root.writeFile("/writeable/configs/network", "ip=1\n");
    root.makeFolder("/writeable/logs");
    EXPECT_EQ(RunStep(root,
                      [volume] {
                        // snprintf bounds the name to the size of gszVolume and always ends it
                        // with a terminator.
                        std::snprintf(gszVolume, sizeof gszVolume, "%s", volume);
                        return UPDTSaveOldConfig() & 0xff;
                      }),
              0);
    EXPECT_EQ(root.readFileIfExists(std::string(volume) + "/s@vedconfig/network"), "ip=1\n");
    // A file x at the top of the root would mean the command substitution ran.
    EXPECT_FALSE(root.exists("/x"));
    // A folder /vol would mean a name was cut at its quote or semicolon.
    EXPECT_FALSE(root.exists("/vol"));
  }
}

// --- crontab ---------------------------------------------------------------

TEST(Crontab, DropsOnlyTheOldJobsAndKeepsTheRestByteForByte) {
  ApplianceRoot root;
  // The vacuumdb job and the two rm lines that match the old log expression are the only ones
  // dropped.
  root.writeFile("/etc/crontab",
                 "#minute\thour\tmday\tmonth\twday\twho\tcommand\n"
                 "0\t3\t*\t*\t*\troot\t/usr/velt/pgsql/bin/vacuumdb -a\n"
                 "5\t0\t*\t*\t*\troot\t/bin/rm -f /var/log/*.html\n"
                 "5\t0\t*\t*\t*\troot\t/bin/rm -f /var/log/*xhtml\n"  // "." of the expression is any character
                 "5\t0\t*\t*\t*\troot\t/bin/rm -f /var/log/x.html\n"  // but "*" is a star
                 "30\t1\t*\t*\t*\troot\t/usr/sbin/ntpdate pool\n",
                 0644);
  EXPECT_EQ(RunConfig(root, [](UpdateFlags &) {}), 0);
  // The header and the remaining jobs come back unchanged, tabs included.
  EXPECT_EQ(root.readFile("/etc/crontab"),
            "#minute\thour\tmday\tmonth\twday\twho\tcommand\n"
            "5\t0\t*\t*\t*\troot\t/bin/rm -f /var/log/x.html\n"
            "30\t1\t*\t*\t*\troot\t/usr/sbin/ntpdate pool\n");
  // The rewritten crontab keeps its 0644 mode.
  EXPECT_EQ(ModeOf(root, "/etc/crontab"), 0644u);
  // The temporary file used for the rewrite is gone after the run.
  EXPECT_FALSE(root.exists("/tmp/crontab_tmp"));
}

TEST(Crontab, WithoutOldJobsTheFileIsNotRewritten) {
  ApplianceRoot root;
  // Mode 0600 differs from the 0644 a rewrite produced above.
  root.writeFile("/etc/crontab", "30\t1\t*\t*\t*\troot\t/usr/sbin/ntpdate pool\n", 0600);
  struct stat before {};
  ASSERT_EQ(stat(root.hostPath("/etc/crontab").c_str(), &before), 0);
  RunConfig(root, [](UpdateFlags &) {});
  struct stat after {};
  ASSERT_EQ(stat(root.hostPath("/etc/crontab").c_str(), &after), 0);
  // An unchanged inode shows the file was left in place rather than replaced by a new one.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// --- MTU keys --------------------------------------------------------------

struct MtuCase {
  // name is used for the parameterised test name and in failure output.
  const char *name;
  // build stands for the running build number and chooses which of the two MTU flags are set.
  int build;
  // before and after hold the whole settings file before and after the run.
  const char *before;
  const char *after;
};

// Prints only the name, so a failing case shows its label rather than the raw bytes of the struct.
void PrintTo(const MtuCase &param, std::ostream *out) { *out << param.name; }

class MtuKeys : public testing::TestWithParam<MtuCase> {};

TEST_P(MtuKeys, FollowTheRunningBuild) {
  const MtuCase param = GetParam();
  ApplianceRoot root;
  root.writeFile(kVeltInfo, param.before);
  RunConfig(root, [&param](UpdateFlags &f) {
    // Builds up to 308 lower the jumbo values: 9000 becomes 8000 and 4074 becomes 4000, while 1500
    // stays.
    f.lowerMtuValue = param.build <= 308;
    // Builds below 548 move MTUValue into eth0_mtu. At build 500, 9000 moves unchanged, an empty
    // value drops the key, and at 548 nothing changes.
    f.moveMtuValueToEth0 = param.build < 548;
  });
  EXPECT_EQ(root.readFile(kVeltInfo), param.after);
}

// Each case is named by its name field, so the test names read, for example,
// MtuKeys/Jumbo9000At300.
INSTANTIATE_TEST_SUITE_P(Values, MtuKeys,
                         testing::Values(MtuCase{"Jumbo9000At300", 300, "MTUValue=\"9000\"\n", "eth0_mtu=\"8000\"\n"},
                                         MtuCase{"Jumbo4074At300", 300, "MTUValue=\"4074\"\n", "eth0_mtu=\"4000\"\n"},
                                         MtuCase{"OtherAt300", 300, "MTUValue=\"1500\"\n", "eth0_mtu=\"1500\"\n"},
                                         MtuCase{"Jumbo9000At500", 500, "MTUValue=\"9000\"\n", "eth0_mtu=\"9000\"\n"},
                                         MtuCase{"EmptyAt500", 500, "MTUValue=\"\"\nx=\"1\"\n", "x=\"1\"\n"},
                                         MtuCase{"At548", 548, "MTUValue=\"9000\"\n", "MTUValue=\"9000\"\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The bond takes the MTU the appliance keeps for eth0, not the 1500 set
// while the flash was written.
TEST(Bond0Mtu, IsTheKeptEth0Mtu) {
  struct Case {
    const char *name;
    bool lowered;
  } cases[] = {{"stored", false}, {"lowered for the flashing", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ApplianceRoot root;
    // supportMTU in the default settings lets the MTU steps act at all in this root.
    root.writeFile("/etc.defaults/veltinfo.conf", "supportMTU=\"yes\"\n");
    root.writeFile(kVeltInfo, "eth0_mtu=\"9000\"\n");
    // eth0 is simulated as up and running with an address, and its state is written into the
    // root's network simulation folder.
    netsim::InterfaceRecord eth0 = netsim::Interface("eth0", IFF_UP | IFF_RUNNING, "192.168.1.10");
    eth0.speed = 100;  // the MTU is then only stored
    netsim::WriteState(root.hostPath(netsim::kFolder), {eth0});
    RunStep(root, [&c] {
      // Lowering eth0 first must not change what the bond gets.
      if (c.lowered) UPDTLowerEth0Mtu();
      gUpdateFlags = {};
      gUpdateFlags.copyEth0MtuToBond0 = 1;
      return UPDTUpdateConfig() & 0xff;
    });
    // In both cases the bond gets 9000, the value kept in eth0_mtu.
    EXPECT_THAT(root.readFile(kVeltInfo), HasSubstr("bond0_mtu=\"9000\"\n"));
  }
}

// --- user homes in /etc/passwd ---------------------------------------------

const char *const kPasswd =
    "root:x:0:0:root:/root:/bin/sh\n"
    "admin:x:1024:100:System default user:/var/services/homes/old:/bin/sh\n"
    "guest:x:1025:100:Guest:/nonexist:/bin/sh\n"
    "alice:x:1026:100::/nonexist:/bin/sh\n"
    "CORP\\bob:x:1030:100::/nonexist:/bin/sh\n"
    "bin:x:1:1:bin:/bin:/sbin/nologin\n";

TEST(PasswdHomes, UsersGetTheirHomeFoldersAndDomainAccountsGo) {
  ApplianceRoot root;
  root.writeFile("/etc/passwd", kPasswd, 0600);
  // admin's home is renamed to match the account, alice gets a home, guest keeps /nonexist, root
  // and bin stay, and the CORP\bob domain account is removed.
  RunConfig(root, [](UpdateFlags &f) { f.passwdHomes = 1; });
  EXPECT_EQ(root.readFile("/etc/passwd"),
            "root:x:0:0:root:/root:/bin/sh\n"
            "admin:x:1024:100:System default user:/var/services/homes/admin:/bin/sh\n"
            "guest:x:1025:100:Guest:/nonexist:/bin/sh\n"
            "alice:x:1026:100::/var/services/homes/alice:/bin/sh\n"
            "bin:x:1:1:bin:/bin:/sbin/nologin\n");
  // The rewritten file ends with mode 0644 even though it was written as 0600.
  EXPECT_EQ(ModeOf(root, "/etc/passwd"), 0644u);
}

TEST(PasswdHomes, AnUnreadableEntryLeavesTheFileWhole) {
  ApplianceRoot root;
  // A line without colon fields makes the whole rewrite fail.
  const std::string passwd = std::string(kPasswd) + "broken line\n";
  root.writeFile("/etc/passwd", passwd, 0644);
  RunConfig(root, [](UpdateFlags &f) { f.passwdHomes = 1; });
  // On that failure the file stays byte for byte as it was, and the failure is logged.
  EXPECT_EQ(root.readFile("/etc/passwd"), passwd);
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("Rewrite /etc/passwd user home failed.")));
}

// --- the users' settings file ------------------------------------------------

TEST(VeltUserConf, IsReplacedOnlyWhole) {
  ApplianceRoot root;
  // No list of local users is written, so the replacement file cannot be built.
  root.writeFile("/etc/veltuser.conf", "alice:3:alice@example.com\n");
  RunConfig(root, [](UpdateFlags &f) { f.veltUserConf = 1; });
  // Without the list of local users the old file stays as it was.
  EXPECT_EQ(root.readFile("/etc/veltuser.conf"), "alice:3:alice@example.com\n");
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("Create /etc/veltuser failed.")));
}

// --- FTP deny list to auto-block --------------------------------------------

// Every denied address is blocked (two 8-byte records of the block list),
// the settings take the auto-block keys, and only then do the deny lines go.
TEST(AutoBlock, TheDenyListMovesIntoTheBlockList) {
  ApplianceRoot root;
  root.writeFile("/etc/hosts.deny", "ALL: 10.0.0.7\nALL: 192.168.1.99\n");
  root.writeFile(kVeltInfo, "ftpipautodeny=\"YES\"\nunique=\"x\"\n");
  // The converter is called directly, without flags, and must return 0.
  EXPECT_EQ(RunStep(root, [] { return AutoBlockConvertFTPBlockIP() & 0xff; }), 0);
  // After the addresses are blocked, every deny line is gone, and the file stays in place empty.
  EXPECT_EQ(root.readFile("/etc/hosts.deny"), "");
  // ftpipautodeny is removed whether written as YES or yes, the other keys keep their order, and
  // the two auto-block keys are appended at the end.
  EXPECT_EQ(root.readFile(kVeltInfo), "unique=\"x\"\nautoblock_attempts=\"5\"\nautoblock_attempt_min=\"10\"\n");
  EXPECT_EQ(root.readFile("/etc/veltIPs.deny").size(), 16u);
}

TEST(AutoBlock, NoDeniedAddressChangesNothing) {
  ApplianceRoot root;
  root.writeFile("/etc/hosts.deny", "# nothing denied\n");
  // A file with no denied address leaves even the ftpipautodeny key in place.
  root.writeFile(kVeltInfo, "ftpipautodeny=\"yes\"\n");
  EXPECT_EQ(RunStep(root, [] { return AutoBlockConvertFTPBlockIP() & 0xff; }), 0);
  EXPECT_EQ(root.readFile(kVeltInfo), "ftpipautodeny=\"yes\"\n");
}

// --- mail-service and FTP accounts ----------------------------------------

// The shadow tools pwck and grpck judge the root's account files from
// inside the root, so that members are looked up among the root's users.
void ExpectAccountFilesSound(ApplianceRoot &root) {
  // The host's pwck and grpck are installed into the root, so they read the root's files and
  // users.
  root.installProgram("/usr/sbin/pwck", "/usr/sbin/pwck");
  root.installProgram("/usr/sbin/grpck", "/usr/sbin/grpck");
  // -r runs pwck read-only so it changes nothing, and -q limits its output to errors.
  auto pwck = root.run({"/usr/sbin/pwck", "-r", "-q", "/etc/passwd", "/etc/shadow"});
  // On failure the tool's output and the file it judged are shown.
  EXPECT_EQ(pwck.exitStatus, 0) << pwck.standardOutput << pwck.standardError << root.readFile("/etc/passwd");
  auto grpck = root.run({"/usr/sbin/grpck", "-r", "/etc/group"});
  EXPECT_EQ(grpck.exitStatus, 0) << grpck.standardOutput << grpck.standardError << root.readFile("/etc/group");
}

TEST(MailServiceAccounts, MissingAccountsAreAddedOnTopOnce) {
  ApplianceRoot root;
  root.writeFile("/etc/passwd",
                 "root:x:0:0:root:/root:/bin/sh\npostfix:x:125:125:Postfix User:/nonexist:/sbin/nologin\n");
  root.writeFile("/etc/shadow", "root:*:10933:0:99999:7:::\npostfix:*:10933:0:99999:7:::\n", 0600);
  // maildrop already exists, so only dovecot and postfix are added.
  root.writeFile("/etc/group", "root:x:0:\nmaildrop:x:126:\n");
  RunConfig(root, [](UpdateFlags &f) { f.mailServiceAccounts = 1; });
  // Missing groups go on top, dovecot before postfix, each with its own account as member. The
  // postfix group is added even though the postfix user already exists.
  EXPECT_EQ(root.readFile("/etc/group"), "dovecot:x:143:dovecot\npostfix:x:125:postfix\nroot:x:0:\nmaildrop:x:126:\n");
  // Only dovecot is added to passwd and shadow, because postfix was already in both.
  EXPECT_EQ(root.readFile("/etc/passwd"),
            "dovecot:x:143:143:Dovecot User:/nonexist:/sbin/nologin\n"
            "root:x:0:0:root:/root:/bin/sh\npostfix:x:125:125:Postfix User:/nonexist:/sbin/nologin\n");
  EXPECT_EQ(root.readFile("/etc/shadow"),
            "dovecot:*:10933:0:99999:7:::\nroot:*:10933:0:99999:7:::\npostfix:*:10933:0:99999:7:::\n");
  ExpectAccountFilesSound(root);

  // A second run finds them all.
  const std::string group = root.readFile("/etc/group");
  // A second run must find every account and add nothing.
  RunConfig(root, [](UpdateFlags &f) { f.mailServiceAccounts = 1; });
  EXPECT_EQ(root.readFile("/etc/group"), group);
}

TEST(FtpAccounts, SystemAccountsAreAddedWhereNoAccountHasTheirNames) {
  ApplianceRoot root;
  root.writeFile("/etc/passwd", "root:x:0:0:root:/root:/bin/sh\nnobody:x:65534:65534::/nonexist:/sbin/nologin\n");
  root.writeFile("/etc/shadow", "root:*:10933:0:99999:7:::\nnobody:*:10933:0:99999:7:::\n", 0600);
  root.writeFile("/etc/group", "root:x:0:\nnobody:x:65534:\n");
  EXPECT_EQ(RunConfig(root, [](UpdateFlags &f) { f.ftpAccounts = 1; }), 0);
  // ftp gets group 21 on top with the member list as written, and the existing root and nobody
  // lines follow unchanged.
  EXPECT_EQ(root.readFile("/etc/group"), "ftp:x:21:nobody,ftp,nobody\nroot:x:0:\nnobody:x:65534:\n");
  // ftp and anonymous share uid and gid 21, and both get a shadow line below.
  EXPECT_EQ(root.readFile("/etc/passwd"),
            "ftp:x:21:21:Anonymous FTP User:/nonexist:/sbin/nologin\n"
            "anonymous:x:21:21:Anonymous FTP User:/nonexist:/sbin/nologin\n"
            "root:x:0:0:root:/root:/bin/sh\nnobody:x:65534:65534::/nonexist:/sbin/nologin\n");
  EXPECT_EQ(root.readFile("/etc/shadow"),
            "ftp:*:10933:0:99999:7:::\nanonymous:*:10933:0:99999:7:::\nroot:*:10933:0:99999:7:::\n"
            "nobody:*:10933:0:99999:7:::\n");
  ExpectAccountFilesSound(root);
}

TEST(FtpAccounts, SystemNamedAccountsStayWhenTheyAreTheSystemOnes) {
  ApplianceRoot root;
  const std::string passwd =
      "ftp:x:21:21:Anonymous FTP User:/nonexist:/sbin/nologin\n"
      "anonymous:x:21:21:Anonymous FTP User:/nonexist:/sbin/nologin\n";
  // These are exactly the system accounts the step would add, so it keeps them as they are.
  root.writeFile("/etc/passwd", passwd);
  root.writeFile("/etc/group", "ftp:x:21:nobody,ftp,nobody\n");
  EXPECT_EQ(RunConfig(root, [](UpdateFlags &f) { f.ftpAccounts = 1; }), 0);
  EXPECT_EQ(root.readFile("/etc/passwd"), passwd);
  EXPECT_EQ(root.readFile("/etc/group"), "ftp:x:21:nobody,ftp,nobody\n");
}

TEST(FtpAccounts, AUserMadeFtpAccountThatCannotBeCopiedFailsTheMigration) {
  ApplianceRoot root;
  // A user account named ftp with uid 1030 blocks the system ftp account.
  root.writeFile("/etc/passwd", "ftp:x:1030:100::/var/services/homes/ftp:/bin/sh\n");
  root.writeFile("/etc/group", "users:x:100:\n");
  // 255 makes the migration fail, and the reason is logged.
  EXPECT_EQ(RunConfig(root, [](UpdateFlags &f) { f.ftpAccounts = 1; }), 255);
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("Failed to add ftp user/group.")));
  // The user's own account stays as it was.
  EXPECT_EQ(root.readFile("/etc/passwd").find("ftp:x:1030:"), 0u);
}

// --- FTP write-only flag in smb.conf --------------------------------------

const char *const kSmbConf =
    "[global]\n"
    "\tworkgroup = WORKGROUP\n"
    "# ftp write only = yes is gone in new builds\n"
    "[public]\n"
    "\tpath = /volume1/public\n"
    "\tftp write only = yes\n"
    "[photo]\n"
    "\tpath = /volume1/photo\n"
    "\tftp write only = no\n";

TEST(FtpWriteOnlyFlag, BecomesTheThreeDisableFlagsAndSambaReadsTheResult) {
  ApplianceRoot root;
  root.writeFile("/usr/velt/etc/smb.conf", kSmbConf);
  // The converter is called directly and must return 0.
  EXPECT_EQ(RunStep(root, [] { return ConvertFTPWriteOnlyFlag() & 0xff; }), 0);
  // yes becomes the three disable lines in place, no drops the line, and the comment line stays as
  // it was.
  EXPECT_EQ(root.readFile("/usr/velt/etc/smb.conf"),
            "[global]\n"
            "\tworkgroup = WORKGROUP\n"
            "# ftp write only = yes is gone in new builds\n"
            "[public]\n"
            "\tpath = /volume1/public\n"
            "\tftp disable list=yes\n"
            "\tftp disable modify=yes\n"
            "\tftp disable download=yes\n"
            "[photo]\n"
            "\tpath = /volume1/photo\n");
  // testparm runs on the host against the root's file; ShellQuoted keeps the path as one argument
  // even if it contains spaces.
  std::string testparm =
      "testparm -s " + ShellQuoted(root.hostPath("/usr/velt/etc/smb.conf").string()) + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(testparm.c_str()), 0);
  EXPECT_FALSE(root.exists("/usr/velt/etc/smb.conf.tmp"));
}

TEST(FtpWriteOnlyFlag, WaitsForSambaSettingsLockAndKeepsTheFileWhenItCannotHaveIt) {
  ApplianceRoot root;
  root.writeFile("/usr/velt/etc/smb.conf", kSmbConf);
  // Another program holds the lock for the whole run.
  int result = RunStep(root, [] {
    // The child takes the exclusive Samba settings lock and holds it for 30 seconds, longer than
    // the converter waits.
    if (fork() == 0) {
      ErrVLIBFileLock(VLIB_LOCK_SMB | VLIB_LOCK_EXCLUSIVE, 1);
      sleep(30);
      _exit(0);
    }
    // The one-second pause lets the child take the lock before the converter asks for it.
    sleep(1);
    return ConvertFTPWriteOnlyFlag() & 0xff;
  });
  // Without the lock the converter returns 255 and leaves smb.conf unchanged.
  EXPECT_EQ(result, 255);
  EXPECT_EQ(root.readFile("/usr/velt/etc/smb.conf"), kSmbConf);
}

TEST(FtpWriteOnlyFlag, AMissingFileFails) {
  ApplianceRoot root;
  // The migration still returns 0; a failed conversion is only logged.
  EXPECT_EQ(RunConfig(root, [](UpdateFlags &f) { f.ftpWriteOnlyFlag = 1; }), 0);
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("Failed to convert FTP write only flag")));
  // A missing smb.conf is not created by the conversion.
  EXPECT_FALSE(root.exists("/usr/velt/etc/smb.conf"));
}

// --- SqueezeCenter message files -------------------------------------------

TEST(SqueezeCenter, OwnCopiesBecomeLinksAndLinksStay) {
  ApplianceRoot root;
  const std::string folder = "/var/packages/SqueezeCenter/target/MySQL/";
  // errmsg.sys is a plain file, a copy of its own inside the package.
  root.writeFile(folder + "errmsg.sys", "own copy\n");
  root.writeFile("/usr/velt/mysql/share/mysql/errmsg.txt", "system\n");
  // errmsg.txt is already a symlink, and its target does not exist.
  std::filesystem::create_symlink("/somewhere/errmsg.txt", root.hostPath(folder + "errmsg.txt"));
  RunConfig(root, [](UpdateFlags &f) { f.squeezeCenterMessages = 1; });
  // The plain file is replaced by a link to the system's English message file.
  EXPECT_EQ(std::filesystem::read_symlink(root.hostPath(folder + "errmsg.sys")),
            "/usr/velt/mysql/share/mysql/english/errmsg.sys");
  // An existing link keeps its target, even one that points nowhere.
  EXPECT_EQ(std::filesystem::read_symlink(root.hostPath(folder + "errmsg.txt")), "/somewhere/errmsg.txt");
}

TEST(SqueezeCenter, NoPackageNoChange) {
  ApplianceRoot root;
  // Without the package, the step creates no files.
  RunConfig(root, [](UpdateFlags &f) { f.squeezeCenterMessages = 1; });
  EXPECT_FALSE(root.exists("/var/packages/SqueezeCenter/target/MySQL/errmsg.sys"));
}

}  // namespace
