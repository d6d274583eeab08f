// The updater run end to end on a simulated RedBoot flash. A group update
// skips the analysis, so it reaches the flash path today; the run from the
// normal root and from the installer's ramdisk differ in how the normal
// shutdown is marked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "flash_fixture.h"
#include "flash_plan.h"
#include "net_sim.h"

namespace {

using approot::ApplianceRoot;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::Not;
using namespace updater_fixture;
using flash_fixture::InstallChip;
using flash_fixture::LowEndLayout;
using flash_fixture::StandardLayout;

// "R:0:" written over "C:100:" and its six blanks.
constexpr const char *kDoneProgress = "R:0:        ";

class GroupUpdate : public testing::Test {
 protected:
  void SetUp() override {
    WriteAppliance(root_, appliance_);
    InstallUpdater(root_, UPDATER_PROGRAM);
  }
  // The edition or the root kind changed after SetUp.
  void Rewrite(const Appliance &appliance) { WriteAppliance(root_, appliance); }
  approot::RunResult Run(std::vector<std::string> arguments = {"-g"}) {
    arguments.insert(arguments.begin(), kUpdaterInRoot);
    return root_.run(arguments);
  }
  std::vector<std::string> Syslog() { return root_.syslogMessages(); }
  size_t CountLines(const std::string &prefix) {
    auto lines = Syslog();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string &l) { return l.starts_with(prefix); });
  }

  Appliance appliance_;
  ApplianceRoot root_;
};

TEST_F(GroupUpdate, WritesTheNewImageAndEndsDoneOnTheNormalRoot) {
  flashsim::Chip chip = InstallChip(root_, StandardLayout());
  flash_fixture::WriteImage(root_, "zImage", flashtest::Pattern(0x5000, 1));
  root_.writeFile(std::string(kPatchFolder) + "/hda1.tgz", "system archive");

  auto result = Run();
  ASSERT_TRUE(result.exited());
  EXPECT_EQ(result.exitStatus, 0) << testing::PrintToString(Syslog());
  EXPECT_EQ(root_.readFile(kProgress), kDoneProgress);
  EXPECT_EQ(root_.readFile("/volume1/VeltUpgrade.tar.gz"), "system archive");
  EXPECT_FALSE(root_.exists(std::string(kPatchFolder) + "/hda1.tgz"));
  EXPECT_TRUE(root_.exists("/.NormalShutdown"));
  EXPECT_THAT(Syslog(), Contains("Congratulation!! The update has been completed!!"));
  EXPECT_THAT(Syslog(), Not(Contains(HasSubstr("Failed to accomplish"))));
  EXPECT_THAT(root_.readFile(kUpdateLog), HasSubstr("\tCongratulation!! The update has been completed!!\n"));
  // The driver's buffer is taken and given back.
  EXPECT_THAT(chip.journal(), Contains(HasSubstr("syscall 405 1")));
  EXPECT_THAT(chip.journal(), Contains(HasSubstr("syscall 405 0")));
  EXPECT_THAT(root_.recordedCommands(), IsEmpty());
}

TEST_F(GroupUpdate, SystemArchiveGoesToTheChosenVolumeWhateverItsName) {
  InstallChip(root_, StandardLayout());
  root_.writeFile(std::string(kPatchFolder) + "/hda1.tgz", "system archive");
  const std::string volume = "/vol 'two'; x";
  root_.makeFolder(volume);
  EXPECT_EQ(Run({"-g", "-v", volume}).exitStatus, 0);
  EXPECT_EQ(root_.readFileIfExists(volume + "/VeltUpgrade.tar.gz"), std::string("system archive"));
  EXPECT_FALSE(root_.exists("/volume1/VeltUpgrade.tar.gz"));
}

struct RamdiskCase {
  const char *name;
  bool supportRaid;
  const char *systemPartition;
};

void PrintTo(const RamdiskCase &param, std::ostream *out) { *out << param.name; }

class GroupUpdateFromRamdisk : public GroupUpdate, public testing::WithParamInterface<RamdiskCase> {};

TEST_P(GroupUpdateFromRamdisk, MarksTheNormalShutdownOnTheMountedSystemPartition) {
  Appliance appliance;
  appliance.ramdisk = true;
  appliance.supportRaid = GetParam().supportRaid;
  Rewrite(appliance);
  root_.makeFolder("/tmpRoot");
  InstallChip(root_, StandardLayout());

  auto result = Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(root_.exists("/tmpRoot/.NormalShutdown"));
  EXPECT_FALSE(root_.exists("/.NormalShutdown"));
  EXPECT_THAT(root_.recordedCommands(), ElementsAre("/bin/get_key_value /etc.defaults/veltinfo.conf supportraid"));
  // The shell's own mount runs (a stand-in cannot take its place); the root
  // has no such device, so it names the one it tried.
  EXPECT_THAT(result.standardError, HasSubstr(GetParam().systemPartition));
}

INSTANTIATE_TEST_SUITE_P(Models, GroupUpdateFromRamdisk,
                         testing::Values(RamdiskCase{"Raid", true, "/dev/md0"},
                                         RamdiskCase{"SingleDisk", false, "/dev/hda1"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GroupUpdate, ChildrenInheritNoDescriptorOfTheUpdater) {
  Appliance appliance;
  appliance.ramdisk = true;
  Rewrite(appliance);
  // The RAID query is a child of the updater late in the run: it lists the
  // descriptors it was given.
  root_.writeFile("/bin/get_key_value", "#!/bin/sh\nls -l /proc/$$/fd > /.approot/inherited\necho no\n", 0755);
  InstallChip(root_, StandardLayout());
  EXPECT_EQ(Run().exitStatus, 0);
  std::string inherited = root_.readFile("/.approot/inherited");
  // The start folder "/" and the progress file stay with the updater.
  EXPECT_THAT(inherited, Not(HasSubstr("-> /\n")));
  EXPECT_THAT(inherited, Not(HasSubstr("update.progress")));
}

// Runs "updater -g" from the start folder "/start" of mode, without the
// capabilities that let root bypass folder permissions.
approot::RunResult RunFromStartFolder(ApplianceRoot &root, mode_t mode) {
  root.makeFolder("/start", mode);
  return root.runBody([] {
    if (chdir("/start") != 0) return 90;
    if (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 || prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH) != 0) return 91;
    execl(kUpdaterInRoot, kUpdaterInRoot, "-g", nullptr);
    return 92;
  });
}

TEST_F(GroupUpdate, StartFolderThatCannotBeOpenedEndsAtOnceWithCode1) {
  flashsim::Chip chip = InstallChip(root_, StandardLayout());
  auto result = RunFromStartFolder(root_, 0);
  EXPECT_EQ(result.exitStatus, 1) << testing::PrintToString(Syslog());
  EXPECT_THAT(Syslog(), Contains(MatchesRegex("main\\([0-9]+\\): fail to open current directory\\. errno=13")));
  EXPECT_THAT(Syslog(), Contains("Failed to accomplish the update! (errno = 1)"));
  EXPECT_EQ(root_.readFile(kProgress), "A:-1:      ");
  // Nothing was begun, so nothing is given back.
  EXPECT_THAT(chip.journal(), Not(Contains(HasSubstr("syscall 405"))));
}

TEST_F(GroupUpdate, SuccessThatCannotReturnToTheStartFolderEndsWithCode2) {
  Appliance appliance;
  appliance.ramdisk = true;
  Rewrite(appliance);
  root_.makeFolder("/tmpRoot");
  InstallChip(root_, StandardLayout());
  // The RAID query late in the run takes the search permission off the
  // start folder, so the updater cannot go back there.
  root_.writeFile("/bin/get_key_value", "#!/bin/sh\nchmod 0600 /start\necho no\n", 0755);
  auto result = RunFromStartFolder(root_, 0700);
  EXPECT_EQ(result.exitStatus, 2) << testing::PrintToString(Syslog());
  EXPECT_THAT(Syslog(), Contains("Congratulation!! The update has been completed!!"));
  EXPECT_THAT(Syslog(), Contains("Failed to accomplish the update! (errno = 2)"));
  EXPECT_THAT(root_.readFile(kUpdateLog), HasSubstr("\tFailed to accomplish the update! (errno = 2)\n"));
  EXPECT_EQ(root_.readFile(kProgress), "R:-2:       ");
}

TEST_F(GroupUpdate, LowEndEditionPlansSixPartitionsOnItsOwnDirectoryDevice) {
  Appliance appliance;
  appliance.model = "nestora_vondel";
  Rewrite(appliance);
  InstallChip(root_, LowEndLayout());
  EXPECT_EQ(Run().exitStatus, 0);
  EXPECT_THAT(Syslog(), Contains("This is vondel, gszDevMtdPartition=[/dev/mtd5]"));
  EXPECT_EQ(CountLines("PATCHINFO: part["), 6u);
}

TEST_F(GroupUpdate, StandardEditionPlansEightPartitions) {
  InstallChip(root_, StandardLayout());
  EXPECT_EQ(Run().exitStatus, 0);
  EXPECT_THAT(Syslog(), Contains("This is not vondel, gszDevMtdPartition=[/dev/mtd7]"));
  EXPECT_EQ(CountLines("PATCHINFO: part["), 8u);
}

TEST_F(GroupUpdate, FlashWriteFailureEndsInStageP) {
  flashsim::Chip chip = InstallChip(root_, StandardLayout());
  flash_fixture::WriteImage(root_, "zImage", flashtest::Pattern(0x5000, 1));
  for (uint32_t attempt = 1; attempt <= 3; ++attempt) chip.failNth(flashsim::OpKind::Write, 1, attempt);

  auto result = Run();
  EXPECT_EQ(result.exitStatus, 20);
  EXPECT_EQ(root_.readFile(kProgress), "P:-20:      ");
  EXPECT_THAT(Syslog(), Contains(MatchesRegex("main\\([0-9]+\\): fail to patch new binaries!!")));
  EXPECT_THAT(Syslog(), Contains("Failed to accomplish the update! (errno = 20)"));
  // A group update keeps no backup, so nothing is rolled back.
  EXPECT_THAT(Syslog(), Not(Contains(HasSubstr("UPDTRollBack() fail"))));
  EXPECT_THAT(root_.readFile(kUpdateLog), HasSubstr("\tFailed to accomplish the update! (errno = 20)\n"));
}

struct DriverBufferCase {
  const char *name;
  int allocateError;
  int freeError;
  int exitStatus;
  const char *progress;
  const char *message;  // null: no message file
};

void PrintTo(const DriverBufferCase &param, std::ostream *out) { *out << param.name; }

class DriverBuffer : public GroupUpdate, public testing::WithParamInterface<DriverBufferCase> {};

TEST_P(DriverBuffer, DecidesWhetherTheUpdateGoesOn) {
  flashsim::Chip chip = InstallChip(root_, StandardLayout());
  chip.answerDriverBuffer(GetParam().freeError, GetParam().allocateError);
  auto result = Run();
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus);
  EXPECT_EQ(root_.readFile(kProgress), GetParam().progress);
  if (GetParam().message)
    EXPECT_EQ(root_.readFileIfExists("/tmp/update.message"), std::string(GetParam().message));
  else
    EXPECT_FALSE(root_.exists("/tmp/update.message"));
  // The buffer is given back on every path that may have it.
  EXPECT_THAT(chip.journal(), Contains(HasSubstr("syscall 405 0")));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DriverBuffer,
    testing::Values(DriverBufferCase{"Busy", EBUSY, 0, 23, "A:-23:      ",
                                     "extramsg=\"Please reboot the system and upgrade immediately.\"\n"},
                    DriverBufferCase{"KernelWithoutTheCall", ENOSYS, 0, 0, kDoneProgress, nullptr},
                    DriverBufferCase{"FreeFailureIsOnlyLogged", 0, EINVAL, 0, kDoneProgress, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

struct MtuCase {
  const char *name;
  const char *supportMtu;            // factory "supportMTU", null: absent
  const char *eth0Mtu;               // "eth0_mtu", null: absent
  int speed;                         // of eth0, Mb/s
  std::vector<std::string> applied;  // the kernel's MTU requests
};

void PrintTo(const MtuCase &param, std::ostream *out) { *out << param.name; }

class Eth0Mtu : public GroupUpdate, public testing::WithParamInterface<MtuCase> {
 protected:
  // The MTU requests of the run, and the stored setting after it.
  void RunAndCheck(const std::vector<std::string> &command) {
    std::string factory = root_.readFile("/etc.defaults/veltinfo.conf");
    if (GetParam().supportMtu) factory += std::string("supportMTU=\"") + GetParam().supportMtu + "\"\n";
    root_.writeFile("/etc.defaults/veltinfo.conf", factory);
    std::string stored = GetParam().eth0Mtu ? std::string("eth0_mtu=\"") + GetParam().eth0Mtu + "\"\n" : "";
    root_.writeFile("/etc/veltinfo.conf", stored);
    netsim::InterfaceRecord eth0 = netsim::Interface("eth0", IFF_UP | IFF_RUNNING, "192.168.1.10");
    eth0.speed = GetParam().speed;
    netsim::WriteState(root_.hostPath(netsim::kFolder), {eth0});
    InstallChip(root_, StandardLayout());
    auto result = root_.run(command);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    std::vector<std::string> applied;
    for (const std::string &line : netsim::Journal(root_.hostPath(netsim::kFolder)))
      if (line.starts_with("SIOCSIFMTU")) applied.push_back(line);
    EXPECT_EQ(applied, GetParam().applied);
    // Lowered for flashing, then put back: the setting reads as before.
    EXPECT_EQ(root_.readFile("/etc/veltinfo.conf"), stored);
  }
};

TEST_P(Eth0Mtu, IsLoweredForFlashingAndPutBackAfterwards) { RunAndCheck({kUpdaterInRoot, "-g"}); }

// The 32-bit build under qemu, on the same simulated link and chip.
TEST_P(Eth0Mtu, IsLoweredAndPutBackByTheArmBuild) {
  const char *program = std::getenv("ARM_UPDATER_SIM");
  if (program == nullptr || *program == '\0') GTEST_SKIP() << "ARM_UPDATER_SIM is not set";
  if (GetParam().applied.empty()) GTEST_SKIP() << "the host run covers the settings that apply nothing";
  std::vector<std::string> command = InstallArmUpdater(root_, program);
  command.push_back("-g");
  RunAndCheck(command);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Eth0Mtu,
    testing::Values(
        MtuCase{"JumboOnGigabit", "yes", "9000", 1000, {"SIOCSIFMTU eth0 1500 ok", "SIOCSIFMTU eth0 9000 ok"}},
        MtuCase{"JumboOnFastEthernetIsOnlyStored", "YES", "9000", 100, {}},
        MtuCase{"Already1500", "yes", "1500", 1000, {}}, MtuCase{"ModelWithoutMtu", "no", "9000", 1000, {}},
        MtuCase{"NoSupportKey", nullptr, "9000", 1000, {}}, MtuCase{"NoStoredMtu", "yes", nullptr, 1000, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GroupUpdate, SingleChipFlashTakesItsOwnPath) {
  flashsim::Chip chip = flash_fixture::InstallSingleChip(root_, flash_fixture::SingleChipLayout());
  auto result = Run();
  // No image in the patch folder: the chip's plan writes nothing.
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root_.readFile(kProgress), kDoneProgress);
  EXPECT_THAT(Syslog(), Contains("Available flash units = 967 blocks, eraseblock = 16384 bytes"));
  EXPECT_THAT(chip.journal(), Not(Contains(HasSubstr("write "))));
}

TEST_F(GroupUpdate, DriverBufferIsGivenBackAlsoWhenThePatchFolderCannotBeEntered) {
  flashsim::Chip chip = InstallChip(root_, StandardLayout());
  root_.makeFolder("/volume2");
  auto result = root_.run({"/bin/sh", "-c", "PATH=/volume1/upd@te:$PATH exec updater -g -v /volume2"});
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_THAT(chip.journal(), Contains(HasSubstr("syscall 405 0")));
  EXPECT_THAT(chip.journal(), Not(Contains(HasSubstr("syscall 405 1"))));
}

}  // namespace
