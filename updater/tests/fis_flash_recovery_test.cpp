// What an update leaves when something goes wrong on the way: a failure in
// the last partitions, a leftover work folder, a copy that was misread, a
// patch folder too long for a command, no room for the flashing mark, an
// update cut off half-way and a work folder damaged since. Each
// case ends with the old system, the new one, or everything kept to put the
// old one back, never with a result that claims more than the flash holds.
#include <sys/mount.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "fis_update.h"
#include "flash_fixture.h"
#include "power_cut.h"

namespace {

using flash_fixture::Layout;
using flash_fixture::Rewritten;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using updater_fixture::kPatchFolder;
using updater_fixture::kWorkFolder;

class FlashRecovery : public testing::Test {
 protected:
  void SetUp() override {
    updater_fixture::WriteAppliance(root_);
    updater_fixture::MakeConfigMigrationFail(root_);
    updater_fixture::InstallUpdater(root_, UPDATER_PROGRAM);
    chip_.emplace(flash_fixture::InstallChip(root_, layout_));
    before_ = chip_->image();
  }
  // The real updater doing a normal update.
  updater_fixture::UpdaterRun RunUpdate() {
    return updater_fixture::RunUpdater(root_, {updater_fixture::kUpdaterInRoot});
  }
  // The update as the main flow runs it; the exit status is its result.
  int RunFisUpdate() {
    return root_
        .runBody([] {
          if (!flash_fixture::EnterPatchFolder(false)) return 99;
          UpdateStage stage = UPDATE_STAGE_ANALYSIS;
          return UPDTFisUpdate(&stage);
        })
        .exitStatus;
  }
  updater_fixture::UpdaterRun RunGroupUpdate() {
    return updater_fixture::RunUpdater(root_, {updater_fixture::kUpdaterInRoot, "-g"});
  }
  std::string Saved(const std::string &name) const {
    std::vector<uint8_t> bytes = flash_fixture::OldData(layout_, layout_[name]);
    bytes.resize(layout_[name].size, 0xFF);
    return std::string(bytes.begin(), bytes.end());
  }
  // The chip a group update with a zImage two blocks too large leaves:
  // "rd.gz" and "AllLib.tgz" move up two blocks with their data.
  std::vector<uint8_t> Balanced(const std::vector<uint8_t> &zImage) const {
    const Layout &l = layout_;
    return flash_fixture::ExpectedChip(
        l, before_,
        {{"zImage", l["zImage"].offset, 0xA000, zImage},
         {"rd.gz", l["rd.gz"].offset + 0x2000, 0x8000, flash_fixture::OldData(l, l["rd.gz"])},
         {"AllLib.tgz", l["AllLib.tgz"].offset + 0x2000, 0xE000, flash_fixture::OldData(l, l["AllLib.tgz"])}});
  }

  approot::ApplianceRoot root_;
  Layout layout_ = flash_fixture::StandardLayout();
  std::optional<flashsim::Chip> chip_;
  std::vector<uint8_t> before_;
};

// The last planned partition fails all its tries. When that partition is
// the directory, each try has erased it: the rollback must put it back
// before it rewrites any entry in it.
struct LastPartitionCase {
  const char *name;
  const char *file;
  int device;
};

void PrintTo(const LastPartitionCase &param, std::ostream *out) { *out << param.name; }

class LastPartitionFails : public FlashRecovery, public testing::WithParamInterface<LastPartitionCase> {};

TEST_P(LastPartitionFails, RollsEveryPartitionBack) {
  flash_fixture::WriteImage(root_, "zImage", flashtest::Pattern(0x7000, 1));
  flash_fixture::WriteImage(root_, "rd.bin", flashtest::Pattern(0x7000, 2));
  flash_fixture::WriteImage(root_, GetParam().file, flashtest::Pattern(0x800, 3));
  for (uint32_t attempt = 1; attempt <= 3; ++attempt)
    chip_->failNth(flashsim::OpKind::Write, GetParam().device, attempt);

  updater_fixture::UpdaterRun run = RunUpdate();
  EXPECT_EQ(run.result.exitStatus, 20);
  EXPECT_TRUE(chip_->image() == before_);
  EXPECT_FALSE(root_.exists(kWorkFolder));
}

INSTANTIATE_TEST_SUITE_P(Partitions, LastPartitionFails,
                         testing::Values(LastPartitionCase{"Directory", "FIS Directory", 7},
                                         LastPartitionCase{"BootLoaderSettings", "RedBoot Config", 6}),
                         [](const auto &info) { return std::string(info.param.name); });

// One bit of the kernel's partition misread while it was saved: the copy
// must never count as a backup, or a later rollback writes it back.
TEST_F(FlashRecovery, ACopyMisreadWhileSavingFailsTheBackupBeforeAnyFlashIsTouched) {
  flash_fixture::WriteImage(root_, "zImage", flashtest::Pattern(0x7000, 1));
  chip_->flipOnRead(1, 0x1234, 0x04);
  for (uint32_t attempt = 1; attempt <= 3; ++attempt) chip_->failNth(flashsim::OpKind::Write, 1, attempt);

  updater_fixture::UpdaterRun run = RunUpdate();
  EXPECT_EQ(run.result.exitStatus, 15);
  EXPECT_TRUE(chip_->image() == before_);
  EXPECT_EQ(chip_->operations(flashsim::OpKind::Write, 1), 0u);
  EXPECT_THAT(run.syslog, Contains(HasSubstr("the saved copy of [zImage] cannot be trusted")));
}

// A group update finds copies an earlier run left in the work folder. The
// partitions it only moves must keep their own data, whatever those hold.
struct LeftoverCase {
  const char *name;
  std::string copy;  // left as "mtd_AllLib.tgz" and "mtd_rd.gz"
};

void PrintTo(const LeftoverCase &param, std::ostream *out) { *out << param.name; }

class LeftoverCopies : public FlashRecovery, public testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverCopies, AreNotUsedByAGroupUpdate) {
  root_.writeFile(std::string(kWorkFolder) + "/mtd_AllLib.tgz", GetParam().copy);
  root_.writeFile(std::string(kWorkFolder) + "/mtd_rd.gz", GetParam().copy);
  std::vector<uint8_t> zImage = flashtest::Pattern(0x9001, 5);
  flash_fixture::WriteImage(root_, "zImage", zImage);

  updater_fixture::UpdaterRun run = RunGroupUpdate();

  EXPECT_EQ(run.result.exitStatus, 0) << testing::PrintToString(run.syslog);
  EXPECT_TRUE(chip_->image() == Balanced(zImage));
  EXPECT_FALSE(root_.exists(kWorkFolder));
}

INSTANTIATE_TEST_SUITE_P(Copies, LeftoverCopies,
                         testing::Values(LeftoverCase{"Stale", std::string(0x10000, 'S')}, LeftoverCase{"Empty", ""},
                                         LeftoverCase{"Short", std::string(48, 'x')}),
                         [](const auto &info) { return std::string(info.param.name); });

// A patch folder whose path leaves no room in the command that moves the
// system archive: a move that cannot run is a failed move, only logged,
// after a flash that was written and verified.
TEST_F(FlashRecovery, AnArchiveMoveThatDoesNotFitItsCommandIsOnlyLogged) {
  const std::string folder = "/volume1/" + std::string(200, 'p');
  root_.installProgram(UPDATER_PROGRAM, folder + "/updater");
  std::vector<uint8_t> zImage = flashtest::Pattern(0x5000, 4);
  root_.writeFile(folder + "/zImage", std::string(zImage.begin(), zImage.end()));
  root_.writeFile(folder + "/hda1.tgz", "system archive");

  updater_fixture::UpdaterRun run = updater_fixture::RunUpdater(root_, {folder + "/updater", "-g"});

  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_THAT(run.progress, StartsWith("R:0:"));
  EXPECT_THAT(run.syslog,
              Contains(testing::ContainsRegex("^main\\([0-9]+\\): mv hda1.tgz to /volume1/VeltUpgrade.tar.gz fail.$")));
  EXPECT_TRUE(chip_->image() ==
              flash_fixture::ExpectedChip(layout_, before_, {{"zImage", layout_["zImage"].offset, 0x8000, zImage}}));
  EXPECT_TRUE(root_.exists(folder + "/hda1.tgz"));
}

// The patch folder's volume has no room left for the flashing mark once the
// copies and the manifest are written: the update stops before its first
// erase, and with no mark on disk there is nothing to roll back.
struct NoRoomCase {
  const char *name;
  bool singleChip;
};

void PrintTo(const NoRoomCase &param, std::ostream *out) { *out << param.name; }

class NoRoomForTheMark : public testing::TestWithParam<NoRoomCase> {};

TEST_P(NoRoomForTheMark, StopsWithoutTouchingTheFlash) {
  approot::ApplianceRoot root;
  updater_fixture::WriteAppliance(root);
  updater_fixture::InstallUpdater(root, UPDATER_PROGRAM);
  Layout layout = GetParam().singleChip ? flash_fixture::SingleChipLayout() : flash_fixture::StandardLayout();
  flashsim::Chip chip =
      GetParam().singleChip ? flash_fixture::InstallSingleChip(root, layout) : flash_fixture::InstallChip(root, layout);
  flash_fixture::WriteImage(root, "zImage", flashtest::Pattern(GetParam().singleChip ? 70 * 0x4000 : 0x9001, 5));
  std::vector<uint8_t> before = chip.image();

  // The patch folder on a volume of its own whose inodes run out after the
  // work folder, its eight copies and the manifest.
  std::string run = flashtest::Probe(root, [] {
    namespace fs = std::filesystem;
    const fs::path folder = kPatchFolder, staging = "/volume1/staging";
    fs::copy(folder, staging, fs::copy_options::recursive);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64m") != 0) return std::string("mount failed");
    fs::copy(staging, folder, fs::copy_options::recursive);
    struct statfs volume;
    if (statfs(folder.c_str(), &volume) != 0) return std::string("statfs failed");
    std::string inodes = "nr_inodes=" + std::to_string(volume.f_files - volume.f_ffree + 10);
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT, inodes.c_str()) != 0) return std::string("remount failed");
    std::string result = power_cut::RunUpdater();
    return result + (access(kWorkFolder, F_OK) == 0 ? ", work folder kept" : "");
  });

  EXPECT_EQ(run, "exit 20");
  EXPECT_TRUE(chip.image() == before);
  EXPECT_EQ(chip.operations(flashsim::OpKind::Erase, 1), 0u);
  for (const std::string &line : chip.journal()) {
    EXPECT_THAT(line, Not(HasSubstr(" write mtd"))) << "the flash was written";
    EXPECT_THAT(line, Not(HasSubstr("0x40044D18"))) << "the chip was formatted";
  }
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("nothing was written to the")));
  EXPECT_THAT(root.readFile(updater_fixture::kProgress), StartsWith("P:-20:"));
}

INSTANTIATE_TEST_SUITE_P(Paths, NoRoomForTheMark,
                         testing::Values(NoRoomCase{"Fis", false}, NoRoomCase{"SingleChip", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A run whose rollback failed leaves what a power cut after the first
// erase leaves: a chip neither old nor new, and the complete backup with its
// manifest and flashing mark. The next run must not save that chip over
// the backup.
struct InterruptedCase {
  const char *name;
  bool groupUpdate;
  std::function<void(approot::ApplianceRoot &)> damage;  // to the work folder, or null
  int code;
  bool restored;  // else the chip and the work folder are left as found, nothing erased
};

void PrintTo(const InterruptedCase &param, std::ostream *out) { *out << param.name; }

class AfterAnInterruptedUpdate : public FlashRecovery, public testing::WithParamInterface<InterruptedCase> {
 protected:
  uint32_t ErasesSoFar() const {
    uint32_t erases = 0;
    for (const flash_fixture::Partition &partition : layout_.partitions)
      erases += chip_->operations(flashsim::OpKind::Erase, partition.device);
    return erases;
  }
};

TEST_P(AfterAnInterruptedUpdate, TheBackupIsPutBackBeforeAnythingElseOrLeftAlone) {
  const InterruptedCase &c = GetParam();
  flash_fixture::WriteImage(root_, "zImage", flashtest::Pattern(0x9001, 5));
  chip_->failNth(flashsim::OpKind::Erase, 1, 2);  // the rollback's erase of zImage
  ASSERT_EQ(RunFisUpdate(), 17);
  ASSERT_TRUE(root_.exists(std::string(kWorkFolder) + "/flashing"));
  std::vector<uint8_t> interrupted = chip_->image();
  ASSERT_FALSE(interrupted == before_);
  if (c.damage) c.damage(root_);
  uint32_t erased = ErasesSoFar();

  int code = c.groupUpdate ? RunGroupUpdate().result.exitStatus : RunFisUpdate();

  EXPECT_EQ(code, c.code);
  std::vector<std::string> syslog = root_.syslogMessages();
  if (c.restored) {
    EXPECT_TRUE(chip_->image() == before_);
    EXPECT_FALSE(root_.exists(kWorkFolder));
    EXPECT_THAT(syslog, Contains(HasSubstr("an interrupted update was found")));
    EXPECT_THAT(root_.readFile(updater_fixture::kUpdateLog), HasSubstr("putting back the saved partitions"));
  } else {
    EXPECT_TRUE(chip_->image() == interrupted);
    EXPECT_EQ(ErasesSoFar(), erased);
    EXPECT_TRUE(root_.exists(std::string(kWorkFolder) + "/flashing"));
    EXPECT_TRUE(root_.exists(std::string(kWorkFolder) + "/manifest"));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, AfterAnInterruptedUpdate,
                         // The configuration migration is made to fail: the update that goes on
                         // after the restore ends with its code and a rollback.
                         testing::Values(InterruptedCase{"UpdateRestoresThenGoesOn", false, nullptr, 17, true},
                                         InterruptedCase{"GroupUpdateTouchesNothing", true, nullptr, 15, false},
                                         InterruptedCase{"CopyNotAsRecorded", false,
                                                         [](approot::ApplianceRoot &root) {
                                                           root.writeFile(std::string(kWorkFolder) + "/mtd_vendor",
                                                                          std::string(0x2000, 'v'));
                                                         },
                                                         15, false},
                                         // A manifest that leaves out a partition the restore writes
                                         // does not vouch for it, whatever its copy holds.
                                         InterruptedCase{"ManifestWithoutACopyThatIsMissing", false,
                                                         [](approot::ApplianceRoot &root) {
                                                           flash_fixture::RewriteManifest(root, {"rd.gz"});
                                                           root.remove(std::string(kWorkFolder) + "/mtd_rd.gz");
                                                         },
                                                         15, false},
                                         InterruptedCase{"ManifestCutToItsFirstLine", false,
                                                         [](approot::ApplianceRoot &root) {
                                                           flash_fixture::RewriteManifest(root, {}, true);
                                                           root.remove(std::string(kWorkFolder) + "/mtd_AllLib.tgz");
                                                         },
                                                         15, false},
                                         // A field the FIS restore does not use, changed after the
                                         // manifest's last line checked it.
                                         InterruptedCase{"ManifestChangedAfterItsCheck", false,
                                                         [](approot::ApplianceRoot &root) {
                                                           std::string manifest =
                                                               std::string(kWorkFolder) + "/manifest";
                                                           root.writeFile(manifest, flash_fixture::WithDataLength(
                                                                                        root.readFile(manifest),
                                                                                        "zImage", "00000001"));
                                                         },
                                                         15, false},
                                         InterruptedCase{"ManifestWithoutACopyThatChanged", false,
                                                         [](approot::ApplianceRoot &root) {
                                                           flash_fixture::RewriteManifest(root, {"zImage"});
                                                           std::string copy = std::string(kWorkFolder) + "/mtd_zImage";
                                                           std::string bytes = root.readFile(copy);
                                                           bytes[0x123] = static_cast<char>(bytes[0x123] ^ 0x10);
                                                           root.writeFile(copy, bytes);
                                                         },
                                                         15, false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
