// The whole update with the real updater in an old appliance's root (a
// fixture tree holding something for every migration step to change): which
// steps run for which running build, the trees builds 200, 500 and 700 are
// left with, a second run, and hostile names on every path the update
// builds commands from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "old_appliance.h"
#include "vlib/str.h"

namespace {

using approot::ApplianceRoot;
using old_appliance::RunSoonAfterBoot;
using old_appliance::Tree;
using testing::HasSubstr;
using testing::MatchesRegex;
using updater_fixture::UpdaterRun;

constexpr int kPatchBuild = 950;
constexpr int kOldest = 0;

// The update ran to its end: exit status 0, final entry R:0.
void ExpectCompleted(const UpdaterRun &run) {
  ASSERT_TRUE(run.result.exited());
  EXPECT_EQ(run.result.exitStatus, 0) << run.result.standardError;
  EXPECT_EQ(run.progress, "R:0:        ");
}

std::string Read(const ApplianceRoot &root, const char *path) { return root.readFileIfExists(path).value_or(""); }

bool AnyCommand(const std::vector<std::string> &commands, const std::string &part) {
  return std::any_of(commands.begin(), commands.end(),
                     [&part](const std::string &command) { return command.find(part) != std::string::npos; });
}

// A step of the update that only some running builds need: the builds
// first..last select it, it may change paths and run commands beginning
// with the texts in commands, and ran tells from the root whether it did.
struct Step {
  const char *name;
  int first;
  int last;
  std::vector<std::string> paths;
  std::vector<std::string> commands;
  std::function<bool(const ApplianceRoot &, const std::vector<std::string> &)> ran;
};

constexpr const char *kVeltInfo = "/etc/veltinfo.conf";
const std::vector<std::string> kAccounts = {"/etc/group", "/etc/passwd", "/etc/shadow"};
const std::vector<std::string> kDatabaseCommands = {"/usr/velt/etc/rc.d/S20pgsql.sh start",
                                                    "/usr/velt/bin/veltindex -R all"};

std::vector<std::string> With(std::vector<std::string> list, const std::vector<std::string> &more) {
  list.insert(list.end(), more.begin(), more.end());
  return list;
}

bool Gone(const ApplianceRoot &root, const char *path) { return !root.exists(path); }

// Written as build ranges, apart from the updater's own table.
const std::vector<Step> kSteps = {
    {"rc.atalk",
     kOldest,
     107,
     {"/usr/velt/etc/rc.atalk"},
     {},
     [](const ApplianceRoot &r, auto &) { return Gone(r, "/usr/velt/etc/rc.atalk"); }},
    {"papd.conf",
     kOldest,
     210,
     {"/usr/velt/etc/papd.conf"},
     {},
     [](const ApplianceRoot &r, auto &) { return Gone(r, "/usr/velt/etc/papd.conf"); }},
    {"ftp accounts",
     kOldest,
     229,
     kAccounts,
     {},
     [](const ApplianceRoot &r, auto &) {
       return Read(r, "/etc/passwd").find("anonymous:x:21:") != std::string::npos;
     }},
    {"profile",
     kOldest,
     250,
     {"/etc/profile"},
     {},
     [](const ApplianceRoot &r, auto &) { return Gone(r, "/etc/profile"); }},
    {"jumbo frame script",
     kOldest,
     251,
     {"/usr/velt/etc/rc.d/S78JumboFrame.sh"},
     {},
     [](const ApplianceRoot &r, auto &) { return Gone(r, "/usr/velt/etc/rc.d/S78JumboFrame.sh"); }},
    // The analysis keeps the early single-disk model's own settings.
    {"saved configuration",
     kOldest,
     261,
     {"/etc/rc", "/etc/fstab", "/volume1/s@vedconfig", "/volume1/s@vedconfig/network", "/volume1/s@vedconfig/messages"},
     {},
     [](const ApplianceRoot &r, auto &) { return r.exists("/volume1/s@vedconfig/network") && Gone(r, "/etc/rc"); }},
    {"MTU lowered",
     kOldest,
     308,
     {kVeltInfo},
     {},
     [](const ApplianceRoot &r, auto &) { return Read(r, kVeltInfo).find("=\"4000\"") != std::string::npos; }},
    {"MTU to eth0",
     kOldest,
     547,
     {kVeltInfo},
     {},
     [](const ApplianceRoot &r, auto &) { return Read(r, kVeltInfo).find("MTUValue=") == std::string::npos; }},
    {"FTP passive ports",
     kOldest,
     659,
     {kVeltInfo},
     {},
     [](const ApplianceRoot &r, auto &) {
       return Read(r, kVeltInfo).find("ftphighport=\"55663\"") != std::string::npos;
     }},
    {"photo tables",
     401,
     424,
     {},
     With({"/bin/su -l admin -c /usr/velt/pgsql/bin/psql photo -c 'ALTER"}, kDatabaseCommands),
     [](auto &, const auto &c) { return AnyCommand(c, "ALTER TABLE photo_image"); }},
    {"video tables",
     401,
     481,
     {},
     With({"/bin/su -l admin -c /usr/velt/pgsql/bin/psql photo -c 'CREATE"}, kDatabaseCommands),
     [](auto &, const auto &c) { return AnyCommand(c, "CREATE TABLE video_comment"); }},
    {"media-server database",
     kOldest,
     867,
     {},
     With({"/bin/su -l admin -c /usr/velt/pgsql/bin/dropdb mediaserver"}, kDatabaseCommands),
     [](auto &, const auto &c) { return AnyCommand(c, "dropdb mediaserver"); }},
    {"database dumps",
     kOldest,
     882,
     {"/volume1/.@pgsql_upgrade", "/volume1/.@pgsql_upgrade/photo.sql", "/volume1/.@pgsql_upgrade/download.sql",
      "/volume1/.@pgsql_upgrade/surveillance.sql", "/volume1/.@pgsql_upgrade/roundcubemail.sql"},
     With({"/usr/velt/pgsql/bin/pg_dump -C -o -U admin "}, kDatabaseCommands),
     [](const ApplianceRoot &r, auto &) { return r.exists("/volume1/.@pgsql_upgrade/photo.sql"); }},
    {"rsyncd.conf",
     kOldest,
     483,
     {"/etc/rsyncd.conf", "/etc/rsyncd.secrets"},
     {},
     [](const ApplianceRoot &r, auto &) {
       return Read(r, "/etc/rsyncd.conf").find("use chroot = no") != std::string::npos;
     }},
    {"rsync secrets",
     kOldest,
     552,
     {"/etc/rsyncd.secrets"},
     {},
     [](const ApplianceRoot &r, auto &) {
       return Read(r, "/etc/rsyncd.secrets").find("plain secret") == std::string::npos;
     }},
    {"smmsp group",
     kOldest,
     555,
     {"/etc/group"},
     {},
     [](const ApplianceRoot &r, auto &) {
       return Read(r, "/etc/group").find("smmsp:x:25:mail,admin,nobody\n") != std::string::npos;
     }},
    {"USB backup",
     kOldest,
     681,
     {"/etc/veltlocalbkp.conf", kVeltInfo, "/etc/crontab"},
     {},
     [](const ApplianceRoot &r, auto &) { return r.exists("/etc/veltlocalbkp.conf"); }},
    {"@eaDir permissions",
     kOldest,
     702,
     {"/var/services/photo/trip/@eaDir", "/var/services/photo/trip/@eaDir/thumb.jpg"},
     {},
     [](const ApplianceRoot &r, auto &) {
       struct stat status {};
       return stat(r.hostPath("/var/services/photo/trip/@eaDir").c_str(), &status) == 0 &&
              (status.st_mode & 07777) == 0777;
     }},
    {"user homes",
     kOldest,
     770,
     {"/etc/passwd"},
     {},
     [](const ApplianceRoot &r, auto &) {
       return Read(r, "/etc/passwd").find("/var/services/homes/alice") != std::string::npos;
     }},
    {"veltuser.conf",
     kOldest,
     770,
     {"/etc/veltuser.conf"},
     {},
     [](const ApplianceRoot &r, auto &) { return Read(r, "/etc/veltuser.conf") != "alice:3:\n"; }},
    {"mail-service accounts",
     kOldest,
     775,
     kAccounts,
     {},
     [](const ApplianceRoot &r, auto &) { return Read(r, "/etc/group").find("postfix:x:125:") != std::string::npos; }},
    {"NetBackup sets",
     kOldest,
     770,
     {"/etc/veltnetbkp.conf", "/var/services/NetBackup/daily/configbackup.dss", "/var/services/NetBackup/daily/@app",
      "/var/services/NetBackup/daily/@app/configbackup.dss"},
     {},
     [](const ApplianceRoot &r, auto &) { return r.exists("/var/services/NetBackup/daily/@app/configbackup.dss"); }},
    {"code pages",
     kOldest,
     807,
     {kVeltInfo},
     {},
     [](const ApplianceRoot &r, auto &) { return Read(r, kVeltInfo).find("codepage=\"chs\"") != std::string::npos; }},
    {"bond0 MTU",
     kOldest,
     865,
     {kVeltInfo},
     {},
     [](const ApplianceRoot &r, auto &) { return Read(r, kVeltInfo).find("bond0_mtu=") != std::string::npos; }},
    {"FTP write-only flag",
     kOldest,
     867,
     {"/usr/velt/etc/smb.conf"},
     {},
     [](const ApplianceRoot &r, auto &) {
       return Read(r, "/usr/velt/etc/smb.conf").find("ftp disable list") != std::string::npos;
     }},
    {"bond mode",
     kOldest,
     886,
     {"/etc/sysconfig/network-scripts/ifcfg-bond0", "/etc/sysconfig/network-scripts/ifcfg-eth0",
      "/etc/sysconfig/network-scripts/ifcfg-eth1"},
     {"/etc/rc.network "},
     [](const ApplianceRoot &r, auto &) {
       return Read(r, "/etc/sysconfig/network-scripts/ifcfg-bond0").find("mode=active-backup") != std::string::npos;
     }},
    {"FTP deny list",
     kOldest,
     886,
     {"/etc/hosts.deny", "/etc/veltIPs.deny", kVeltInfo, "/etc/veltlog.conf"},
     {},
     [](const ApplianceRoot &r, auto &) { return r.exists("/etc/veltIPs.deny"); }},
    {"SqueezeCenter messages",
     kOldest,
     887,
     {"/var/packages/SqueezeCenter/target/MySQL/errmsg.sys"},
     {},
     [](const ApplianceRoot &r, auto &) {
       return std::filesystem::is_symlink(r.hostPath("/var/packages/SqueezeCenter/target/MySQL/errmsg.sys"));
     }},
    {"eventtest",
     kOldest,
     902,
     {kVeltInfo},
     {},
     [](const ApplianceRoot &r, auto &) { return Read(r, kVeltInfo).find("eventtest=") == std::string::npos; }},
};

// Changed or run by every update: the files every build removes or
// filters; the analysis's look at the RAID setting and the system disk.
const std::vector<std::string> kAlwaysChanged = {"/usr/velt/etc/manutil.conf", "/usr/velt/etc/php.ini", "/etc/crontab"};
const std::vector<std::string> kAlwaysRun = {"/bin/get_key_value /etc.defaults/veltinfo.conf supportraid",
                                             "/sbin/sfdisk "};

struct BuildCase {
  const char *name;
  int build;
  bool ramdisk = false;
  bool arm = false;
};

// The command that runs the updater of the patch folder: the host build, or
// the arm build with the flash simulator (ARM_UPDATER_SIM) under qemu; empty
// when the arm build is wanted but not named.
std::vector<std::string> UpdaterCommand(ApplianceRoot &root, bool arm) {
  if (!arm) return {updater_fixture::kUpdaterInRoot};
  const char *program = std::getenv("ARM_UPDATER_SIM");
  if (program == nullptr || *program == '\0') return {};
  return updater_fixture::InstallArmUpdater(root, program);
}

void PrintTo(const BuildCase &param, std::ostream *out) { *out << param.name; }

// Selected by the build: the steps of the table, and the saved
// configuration of the analysis also from the ramdisk.
bool Selected(const Step &step, const BuildCase &param) {
  bool inRange = param.build >= step.first && param.build <= step.last;
  return inRange && (!param.ramdisk || std::string(step.name) == "saved configuration");
}

// Every command run is one a selected step (or every update) runs.
void ExpectOnlyCommandsOf(const BuildCase &param, const std::vector<std::string> &commands) {
  std::vector<std::string> mayRun = kAlwaysRun;
  for (const Step &step : kSteps)
    if (Selected(step, param)) mayRun.insert(mayRun.end(), step.commands.begin(), step.commands.end());
  for (const std::string &command : commands)
    EXPECT_TRUE(std::any_of(mayRun.begin(), mayRun.end(),
                            [&command](const std::string &start) { return command.starts_with(start); }))
        << "ran: " << command;
}

class StepsOfTheRunningBuild : public testing::TestWithParam<BuildCase> {};

TEST_P(StepsOfTheRunningBuild, OnlyTheSelectedStepsChangeFilesOrRunCommands) {
  const BuildCase param = GetParam();
  ApplianceRoot root;
  old_appliance::InstallOldAppliance(root, {"old-appliance"}, kPatchBuild);
  old_appliance::WriteRunningBuild(root, param.build);
  if (param.ramdisk) root.remove("/initrd");
  std::vector<std::string> command = UpdaterCommand(root, param.arm);
  if (command.empty()) GTEST_SKIP() << "ARM_UPDATER_SIM is not set";
  const Tree before = old_appliance::SettingsTree(root);

  UpdaterRun run = RunSoonAfterBoot(root, command);
  ExpectCompleted(run);
  std::vector<std::string> commands = root.recordedCommands();

  std::set<std::string> mayChange(kAlwaysChanged.begin(), kAlwaysChanged.end());
  for (const Step &step : kSteps) {
    bool selected = Selected(step, param);
    EXPECT_EQ(step.ran(root, commands), selected) << step.name;
    if (selected) mayChange.insert(step.paths.begin(), step.paths.end());
  }
  for (const std::string &path : old_appliance::ChangedPaths(before, old_appliance::SettingsTree(root)))
    EXPECT_TRUE(mayChange.contains(path)) << "changed: " << path;
  ExpectOnlyCommandsOf(param, commands);
}

INSTANTIATE_TEST_SUITE_P(Builds, StepsOfTheRunningBuild,
                         testing::Values(BuildCase{"Build107", 107}, BuildCase{"Build229", 229},
                                         BuildCase{"Build308", 308}, BuildCase{"Build424", 424},
                                         BuildCase{"Build481", 481}, BuildCase{"Build552", 552},
                                         BuildCase{"Build659", 659}, BuildCase{"Build770", 770},
                                         BuildCase{"Build865", 865}, BuildCase{"Build887", 887},
                                         BuildCase{"Build902", 902}, BuildCase{"Ramdisk", 107, true},
                                         BuildCase{"Build424UnderQemu", 424, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace

// --- old appliances of builds 200, 500 and 700 -------------------------------

// The shadow tools judge the account files from inside the root, Samba's
// testparm the share settings.
void ExpectSettingsReadable(ApplianceRoot &root) {
  root.installProgram("/usr/sbin/pwck", "/usr/sbin/pwck");
  root.installProgram("/usr/sbin/grpck", "/usr/sbin/grpck");
  auto pwck = root.run({"/usr/sbin/pwck", "-r", "-q", "/etc/passwd", "/etc/shadow"});
  EXPECT_EQ(pwck.exitStatus, 0) << pwck.standardOutput << pwck.standardError;
  auto grpck = root.run({"/usr/sbin/grpck", "-r", "/etc/group"});
  EXPECT_EQ(grpck.exitStatus, 0) << grpck.standardOutput << grpck.standardError;
  std::string testparm =
      "testparm -s " + ShellQuoted(root.hostPath("/usr/velt/etc/smb.conf").string()) + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(testparm.c_str()), 0);
}

struct TreeCase {
  const char *name;
  const char *overlay;   // the build's own files over the old-appliance tree
  const char *expected;  // the tree after the update
  bool arm = false;
};

// The lines of after that before lacks, in order.
std::string AddedLines(const std::string &before, const std::string &after) {
  std::set<std::string> old;
  std::istringstream oldLines(before);
  for (std::string line; std::getline(oldLines, line);) old.insert(line);
  std::string added;
  std::istringstream newLines(after);
  for (std::string line; std::getline(newLines, line);)
    if (!old.contains(line)) added += line + "\n";
  return added;
}

void PrintTo(const TreeCase &param, std::ostream *out) { *out << param.name; }

// The settings the root holds now; the block list's records carry the time
// of their block, checked to lie within the run and then cleared, so that
// the list compares byte for byte.
Tree SettingsAfterRun(const ApplianceRoot &root, time_t runStart) {
  Tree tree = old_appliance::SettingsTree(root);
  auto found = tree.find("/etc/veltIPs.deny");
  if (found == tree.end()) return tree;
  std::string &list = found->second.content;
  for (size_t at = 0; at + 8 <= list.size(); at += 8) {
    uint32_t blocked = 0;
    std::memcpy(&blocked, &list[at], sizeof blocked);
    EXPECT_GE(blocked, runStart);
    EXPECT_LE(blocked, std::time(nullptr));
    std::fill_n(list.begin() + at, 4, '\0');
  }
  return tree;
}

class OldApplianceTree : public testing::TestWithParam<TreeCase> {
 protected:
  void SetUp() override {
    old_appliance::InstallOldAppliance(root_, {"old-appliance", GetParam().overlay}, kPatchBuild);
  }
  ApplianceRoot root_;
};

TEST_P(OldApplianceTree, EveryFileEqualsItsExpectedCopyWithOwnerAndMode) {
  std::vector<std::string> command = UpdaterCommand(root_, GetParam().arm);
  if (command.empty()) GTEST_SKIP() << "ARM_UPDATER_SIM is not set";
  const time_t start = std::time(nullptr);
  UpdaterRun run = RunSoonAfterBoot(root_, command);
  ExpectCompleted(run);
  EXPECT_EQ(
      old_appliance::TreeDifferences(old_appliance::FixtureTree(GetParam().expected), SettingsAfterRun(root_, start)),
      "");
  ExpectSettingsReadable(root_);
}

// Run again (the appliance not yet restarted), the update changes no
// setting (but see below for user-made ftp accounts). Once the new build
// runs, the same patch is refused as not newer.
class SecondRun : public OldApplianceTree {};

TEST_P(SecondRun, ChangesNoSettingAndTheNewBuildRefusesThePatch) {
  ASSERT_EQ(RunSoonAfterBoot(root_).result.exitStatus, 0);
  const Tree first = old_appliance::SettingsTree(root_);

  UpdaterRun second = RunSoonAfterBoot(root_);
  EXPECT_EQ(second.result.exitStatus, 0);
  const Tree again = old_appliance::SettingsTree(root_);
  EXPECT_EQ(old_appliance::ChangedPaths(first, again), std::vector<std::string>{});

  old_appliance::WriteRunningBuild(root_, kPatchBuild);
  const Tree updated = old_appliance::SettingsTree(root_);
  UpdaterRun third = RunSoonAfterBoot(root_);
  EXPECT_EQ(third.result.exitStatus, 10);
  EXPECT_EQ(third.progress, "A:-10:      ");
  EXPECT_EQ(old_appliance::ChangedPaths(updated, old_appliance::SettingsTree(root_)), std::vector<std::string>{});
}

// A user account and a group that took the name "ftp" before the builds
// that made it a system account.
void AddUserMadeFtpAccounts(ApplianceRoot &root) {
  auto append = [&root](const char *path, const std::string &line, mode_t mode) {
    root.writeFile(path, root.readFile(path) + line, mode);
  };
  append("/etc/passwd", "ftp:x:1030:100:Shared upload:/nonexist:/bin/sh\n", 0644);
  append("/etc/shadow", "ftp:$1$ftpsaltx$012345678901234567890.:13000:0:99999:7:::\n", 0600);
  append("/etc/group", "ftp:x:1031:alice,bob\n", 0644);
  append("/usr/velt/etc/private/smbpasswd",
         "ftp:1030:E52CAC67419A9A22F96F6C5BB3E6B1A4:32ED87BDB5FDC5E9CBA88547376818D4:[U          ]:LCT-4A1B2C3D:\n",
         0600);
  root.writeFile("/etc/group_desc", "ftp:Shared upload group\n");
}

// The one exception to an unchanged second run: builds up to 229 copy
// user-made "ftp" accounts under the next free name, once more each run.
TEST(SecondRunOfAnOldBuild, CopiesUserMadeFtpAccountsAgainUnderTheNextFreeName) {
  ApplianceRoot root;
  old_appliance::InstallOldAppliance(root, {"old-appliance", "build200"}, kPatchBuild);
  AddUserMadeFtpAccounts(root);
  ASSERT_EQ(RunSoonAfterBoot(root).result.exitStatus, 0);
  const Tree first = old_appliance::SettingsTree(root);
  ASSERT_EQ(RunSoonAfterBoot(root).result.exitStatus, 0);
  const Tree again = old_appliance::SettingsTree(root);
  // Each file keeps every line and gains the copy's (the shadow line has
  // the day of the copy, the Samba line its time).
  const std::map<std::string, std::string> added = {
      {"/etc/group", "ftp2:x:1031:alice,bob\n"},
      {"/etc/passwd", "ftp2:x:1032:100:Shared upload:/var/services/homes/ftp2:/bin/csh\n"},
      {"/etc/shadow", "ftp2:\\$1\\$ftpsaltx\\$012345678901234567890\\.:[0-9]+:0:99999:7:::\n"},
      {"/etc/veltuser.conf", "ftp2:11:\n"},
      {"/usr/velt/etc/private/smbpasswd",
       "ftp2:1032:E52CAC67419A9A22F96F6C5BB3E6B1A4:32ED87BDB5FDC5E9CBA88547376818D4:\\[U          "
       "\\]:LCT-[0-9A-F]{8}:\n"}};
  std::vector<std::string> changed = old_appliance::ChangedPaths(first, again);
  EXPECT_EQ(changed, (std::vector<std::string>{"/etc/group", "/etc/passwd", "/etc/shadow", "/etc/veltuser.conf",
                                               "/usr/velt/etc/private/smbpasswd"}));
  for (const std::string &path : changed) {
    if (!first.contains(path) || !again.contains(path) || !added.contains(path)) continue;
    EXPECT_EQ(AddedLines(again.at(path).content, first.at(path).content), "") << path;
    EXPECT_THAT(AddedLines(first.at(path).content, again.at(path).content), MatchesRegex(added.at(path))) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, OldApplianceTree,
                         testing::Values(TreeCase{"Build200", "build200", "build200-expected"},
                                         TreeCase{"Build500", "build500", "build500-expected"},
                                         TreeCase{"Build700", "build700", "build700-expected"},
                                         TreeCase{"Build700UnderQemu", "build700", "build700-expected", true}),
                         [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Builds, SecondRun,
                         testing::Values(TreeCase{"Build200", "build200", "build200-expected"},
                                         TreeCase{"Build500", "build500", "build500-expected"},
                                         TreeCase{"Build700", "build700", "build700-expected"}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- hostile names -----------------------------------------------------------

// A text of the user's choosing in the patch folder's name, the "-v"
// volume and a NetBackup set's name, or format directives in the patch's
// version texts: the update completes, every file lands where it belongs,
// and no command but the update's own runs.
struct HostileCase {
  const char *name;
  std::string text;  // in the patch folder, the volume and the set
  const char *minorVersion = "3";
  const char *buildPhase = "GM";
};

void PrintTo(const HostileCase &param, std::ostream *out) { *out << param.name; }

class HostileNames : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileNames, FilesLandRightAndOnlyTheUpdatesCommandsRun) {
  const HostileCase &param = GetParam();
  const std::string patchFolder = "/volume1/upd " + param.text;
  const std::string volume = "/v" + param.text;
  const std::string set = "s" + param.text;
  ApplianceRoot root;
  old_appliance::InstallOldAppliance(root, {"old-appliance", "build200"}, kPatchBuild);
  root.writeFile("/volume1/upd@te/hda1.tgz", "system archive\n");
  root.writeFile("/volume1/upd@te/VERSION", std::string("unique=\"veltrion_powerpc_808q+_1hd\"\nmajorversion=\"2\"\n") +
                                                "minorversion=\"" + param.minorVersion + "\"\nbuildphase=\"" +
                                                param.buildPhase + "\"\nbuildnumber=\"950\"\nextractsize=\"1024\"\n");
  std::filesystem::create_directories(root.hostPath(patchFolder).parent_path());
  std::filesystem::rename(root.hostPath("/volume1/upd@te"), root.hostPath(patchFolder));
  root.makeFolder(volume);
  root.writeFile("/etc/veltnetbkp.conf", "[" + set + "]\n\tbkp_server=\"nas2\"\n\tbkp_shares=\"photo\"\n", 0600);
  root.remove("/var/services/NetBackup/daily");
  root.writeFile("/var/services/NetBackup/" + set + "/configbackup.dss", "saved\n");

  UpdaterRun run = RunSoonAfterBoot(root, {patchFolder + "/updater", "-v", volume});
  ExpectCompleted(run);
  EXPECT_EQ(root.readFileIfExists(volume + "/VeltUpgrade.tar.gz"), "system archive\n");
  EXPECT_EQ(root.readFileIfExists(volume + "/.@pgsql_upgrade/surveillance.sql"), "-- dump\n");
  EXPECT_EQ(root.readFileIfExists(volume + "/s@vedconfig/network"), "ip=192.168.1.10\n");
  EXPECT_EQ(root.readFileIfExists("/var/services/NetBackup/" + set + "/@app/configbackup.dss"), "saved\n");
  EXPECT_THAT(root.readFile("/etc/veltnetbkp.conf"), HasSubstr("\tbkp_shares=\"" + set + "\"\n"));
  EXPECT_FALSE(root.exists(patchFolder + "/b@ckup"));
  // The commands run in the patch folder; a name run as a command would
  // have left "x" there or at the top.
  EXPECT_FALSE(root.exists("/x"));
  EXPECT_FALSE(root.exists(patchFolder + "/x"));
  EXPECT_THAT(run.updateLog, HasSubstr(std::string("Upgrade from version 2.3.GM.200 to version 2.") +
                                       param.minorVersion + "." + param.buildPhase + ".950"));
  ExpectOnlyCommandsOf(BuildCase{"", 200}, root.recordedCommands());
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileNames,
                         testing::Values(HostileCase{"Blank", "a b"}, HostileCase{"Quote", "it's"},
                                         HostileCase{"Semicolon", "a;touch x;"},
                                         HostileCase{"CommandSubstitution", "$(touch x)"},
                                         HostileCase{"FormatDirectives", "%n%s", "%n%n", "%s%s%s%n"}),
                         [](const auto &info) { return std::string(info.param.name); });
