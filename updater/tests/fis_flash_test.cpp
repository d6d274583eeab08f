// FIS flashing end to end: the real updater program on the simulated flash
// (group updates, which skip the analysis, the backup and the rollback, and
// normal updates that fail and roll back), and the flashing steps run
// directly where one step is the point.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "fis_directory.h"
#include "fis_flash.h"
#include "flash_fixture.h"

namespace {

using approot::ApplianceRoot;
using flash_fixture::Layout;
using flash_fixture::Rewritten;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using updater_fixture::UpdaterRun;

// The same length and seed always give the same bytes, and different seeds give images that can be
// told apart.
std::vector<uint8_t> Image(size_t length, uint8_t seed) { return flashtest::Pattern(length, seed); }

// Each test must call Install first: every helper reads layout_ or chip_, and both are empty until
// then.
class FisFlashing : public testing::Test {
 protected:
  // lowEnd only changes the appliance model written to the root, while the layout is passed
  // separately, so callers must keep the two consistent.
  void Install(const Layout &layout, bool lowEnd) {
    layout_ = layout;
    updater_fixture::Appliance appliance;
    if (lowEnd) appliance.model = "nestora_vondel";
    updater_fixture::WriteAppliance(root_, appliance);
    updater_fixture::InstallUpdater(root_, UPDATER_PROGRAM);
    chip_.emplace(flash_fixture::InstallChip(root_, layout));
    // This freshly installed chip is the baseline that Expected builds on and that rollback checks
    // compare with.
    before_ = chip_->image();
  }

  // A normal update: analysis, backup, flashing and rollback or migration.
  UpdaterRun RunUpdate() { return updater_fixture::RunUpdater(root_, {updater_fixture::kUpdaterInRoot}); }
  // With closeStandardInput set, the updater starts with descriptor 0 closed, so the next file it
  // opens gets descriptor 0.
  UpdaterRun RunGroupUpdate(bool closeStandardInput = false) {
    approot::RunOptions options;
    options.closeStandardInput = closeStandardInput;
    return updater_fixture::RunUpdater(root_, {updater_fixture::kUpdaterInRoot, "-g"}, options);
  }

  uint32_t Address(const std::string &name) const { return layout_.chipBase + layout_[name].offset; }
  // The result is the baseline chip with only the listed partitions rewritten at the given offsets
  // and sizes.
  std::vector<uint8_t> Expected(const std::vector<Rewritten> &rewritten) const {
    return flash_fixture::ExpectedChip(layout_, before_, rewritten);
  }
  // An in-place rewrite keeps the partition's offset and full size, meaning the update did not
  // resize or move it.
  Rewritten InPlace(const std::string &name, std::vector<uint8_t> data) const {
    return {name, layout_[name].offset, layout_[name].size, std::move(data)};
  }
  // This returns true if any journal line contains the text as a substring.
  bool JournalHas(const std::string &text) const {
    for (const std::string &line : chip_->journal())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  ApplianceRoot root_;
  Layout layout_;
  std::optional<flashsim::Chip> chip_;
  std::vector<uint8_t> before_;
};

struct EditionCase {
  const char *name;
  bool lowEnd;
  size_t zImageBytes;
  size_t ramdiskBytes;
};

class GroupUpdateOfAnEdition : public FisFlashing, public testing::WithParamInterface<EditionCase> {};

TEST_P(GroupUpdateOfAnEdition, WritesEveryImageAndLeavesTheRestAsItWas) {
  const EditionCase &edition = GetParam();
  Install(edition.lowEnd ? flash_fixture::LowEndLayout() : flash_fixture::StandardLayout(), edition.lowEnd);
  // The seeds differ, so two images swapped between partitions would fail the chip comparison.
  std::vector<uint8_t> zImage = Image(edition.zImageBytes, 41), ramdisk = Image(edition.ramdiskBytes, 42);
  flash_fixture::WriteImage(root_, "zImage", zImage);
  flash_fixture::WriteImage(root_, "rd.bin", ramdisk);

  UpdaterRun run = RunGroupUpdate(/*closeStandardInput=*/true);  // descriptor 0 is then a device's

  // Asserting a normal exit first stops the test on a crash, before the exit status is read.
  ASSERT_TRUE(run.result.exited());
  EXPECT_EQ(run.result.exitStatus, 0) << run.result.standardError;
  EXPECT_THAT(run.progress, StartsWith("R:0:      "));
  // Only zImage and rd.gz differ from the baseline: the "rd.bin" image lands in the "rd.gz"
  // partition, and neither partition moves.
  EXPECT_TRUE(chip_->image() == Expected({InPlace("zImage", zImage), InPlace("rd.gz", ramdisk)}));
  // Written partitions are left unlocked; the others keep their locks.
  EXPECT_FALSE(chip_->locked(Address("zImage")));
  EXPECT_FALSE(chip_->locked(Address("rd.gz")));
  EXPECT_TRUE(chip_->locked(Address("RedBoot")));
  EXPECT_TRUE(chip_->locked(Address("vendor")));
  EXPECT_THAT(run.syslog, Contains("UPDTDoPatch: skip updating [RedBoot]"));
  EXPECT_THAT(run.syslog, Contains("UPDTDoPatch: Finish updating [rd.gz]"));
  // Group updates skip the backup, so no backup folder may appear in the patch folder.
  EXPECT_FALSE(root_.exists(std::string(updater_fixture::kPatchFolder) + "/b@ckup"));
}

// Sizes such as 0x6801 and 0xA0001 are one byte past a round size, so the last partial block must
// still be written and fit.
INSTANTIATE_TEST_SUITE_P(Editions, GroupUpdateOfAnEdition,
                         testing::Values(EditionCase{"Standard", false, 0x6801, 0x7000},
                                         EditionCase{"LowEnd", true, 0xC8000, 0xA0001}),
                         [](const auto &info) { return std::string(info.param.name); });

// The arm updater linked with the simulator, under qemu: the chip record the
// host set up is the one the 32-bit program flashes.
TEST_F(FisFlashing, TheArmBuildFlashesTheSameChip) {
  const char *program = std::getenv("ARM_UPDATER_SIM");
  // The test is skipped when the variable is unset or empty.
  if (program == nullptr || *program == '\0') GTEST_SKIP() << "ARM_UPDATER_SIM is not set";
  Install(flash_fixture::StandardLayout(), false);
  std::vector<std::string> command = updater_fixture::InstallArmUpdater(root_, program);
  command.push_back("-g");
  std::vector<uint8_t> zImage = Image(0x9001, 5);
  flash_fixture::WriteImage(root_, "zImage", zImage);

  approot::RunResult result = root_.run(command);

  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  const Layout &l = layout_;
  // This expects the same balanced chip as the host build: zImage grows to 0xA000, and rd.gz and
  // AllLib.tgz move up 0x2000 with their data.
  EXPECT_TRUE(
      chip_->image() ==
      Expected({{"zImage", l["zImage"].offset, 0xA000, zImage},
                {"rd.gz", l["rd.gz"].offset + 0x2000, 0x8000, flash_fixture::OldData(l, l["rd.gz"])},
                {"AllLib.tgz", l["AllLib.tgz"].offset + 0x2000, 0xE000, flash_fixture::OldData(l, l["AllLib.tgz"])}}));
}

TEST_F(FisFlashing, TheSimulatorBuildRefusesToStartOutsideATestRoot) {
  Install(flash_fixture::StandardLayout(), false);
  // Without the marker, the updater must exit 125 before writing a progress file or sending a
  // single request to the chip.
  root_.remove(flashsim::kTestRootMarker);
  approot::RunResult result = root_.run({updater_fixture::kUpdaterInRoot, "-g"});
  EXPECT_EQ(result.exitStatus, 125);
  EXPECT_FALSE(root_.exists("/tmp/update.progress"));
  EXPECT_EQ(chip_->operations(), 0u);
}

TEST_F(FisFlashing, AVerifyThatFailsOnceIsTriedAgain) {
  Install(flash_fixture::StandardLayout(), false);
  std::vector<uint8_t> zImage = Image(0x5800, 7);
  flash_fixture::WriteImage(root_, "zImage", zImage);
  // One bit at offset 0x2345 of device 1 is flipped on read; only the first verify may see it, so
  // the second try passes.
  chip_->flipOnRead(1, 0x2345, 0x10);

  UpdaterRun run = RunGroupUpdate();

  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_TRUE(chip_->image() == Expected({InPlace("zImage", zImage)}));
  // The log shows the first verify as try 0, then one erase and verify as try 1, and no try 2.
  EXPECT_THAT(run.syslog, Contains(HasSubstr("Try to Verify MTD Partition(/dev/mtd1), [0/3]...")));
  EXPECT_THAT(run.syslog,
              Contains(HasSubstr("compare file [/volume1/upd@te/zImage] vs [/dev/mtd1] error at offset 0x2000")));
  EXPECT_THAT(run.syslog, Contains(HasSubstr("Try to Erase MTD Partition(/dev/mtd1), [1/3]...")));
  EXPECT_THAT(run.syslog, Contains(HasSubstr("Try to Verify MTD Partition(/dev/mtd1), [1/3]...")));
  EXPECT_THAT(run.syslog, Not(Contains(HasSubstr("[2/3]"))));
}

TEST_F(FisFlashing, BalancingGrowsAPartitionAndMovesTheOnesBehindIt) {
  Install(flash_fixture::StandardLayout(), false);
  // Two blocks more than zImage has: "AllLib.tgz", with the most to spare,
  // gives them; "rd.gz" and "AllLib.tgz" move up and keep their data.
  std::vector<uint8_t> zImage = Image(0x9001, 5);
  flash_fixture::WriteImage(root_, "zImage", zImage);

  UpdaterRun run = RunGroupUpdate();

  EXPECT_EQ(run.result.exitStatus, 0) << run.result.standardError;
  const Layout &l = layout_;
  std::vector<Rewritten> expected = {
      {"zImage", l["zImage"].offset, 0xA000, zImage},
      {"rd.gz", l["rd.gz"].offset + 0x2000, 0x8000, flash_fixture::OldData(l, l["rd.gz"])},
      {"AllLib.tgz", l["AllLib.tgz"].offset + 0x2000, 0xE000, flash_fixture::OldData(l, l["AllLib.tgz"])},
  };
  EXPECT_TRUE(chip_->image() == Expected(expected));
  // The device window of rd.gz must move as well, not just its data, or reads through the device
  // would see the wrong range.
  EXPECT_EQ(chip_->window(2), (flashsim::Window{Address("rd.gz") + 0x2000, 0x8000}));
  EXPECT_THAT(run.syslog, Contains(HasSubstr("NEED RESIZE THE PARTITION")));
}

struct UnfitCase {
  const char *name;
  bool lowEnd;
  size_t zImageBytes;
  size_t ramdiskBytes;  // 0: no image
  const char *logged;
};

class PlanThatDoesNotFit : public FisFlashing, public testing::WithParamInterface<UnfitCase> {};

TEST_P(PlanThatDoesNotFit, FailsWithThePlanningCodeBeforeAnyFlashIsTouched) {
  const UnfitCase &c = GetParam();
  Install(c.lowEnd ? flash_fixture::LowEndLayout() : flash_fixture::StandardLayout(), c.lowEnd);
  flash_fixture::WriteImage(root_, "zImage", Image(c.zImageBytes, 1));
  if (c.ramdiskBytes) flash_fixture::WriteImage(root_, "rd.bin", Image(c.ramdiskBytes, 2));

  UpdaterRun run = RunGroupUpdate();

  // A plan that does not fit ends with 19 and a P:-19 progress line. The chip is untouched: no
  // write, no erase and no move request appears in the journal.
  EXPECT_EQ(run.result.exitStatus, 19);
  EXPECT_THAT(run.progress, StartsWith("P:-19:      "));
  EXPECT_THAT(run.syslog, Contains(HasSubstr(c.logged)));
  EXPECT_TRUE(chip_->image() == before_);
  EXPECT_FALSE(JournalHas("write mtd"));
  EXPECT_FALSE(JournalHas("0x40084D02"));  // no erase
  EXPECT_FALSE(JournalHas("0x40084D16"));  // no partition moved
}

// The error text given in each case must appear in the syslog.
INSTANTIATE_TEST_SUITE_P(Plans, PlanThatDoesNotFit,
                         testing::Values(UnfitCase{"LargerThanTheFlash", false, 0x2F000, 0, "exceeds flash size limit"},
                                         UnfitCase{"NoPartitionToSpare", true, 0xD0001, 0, "negative balance"},
                                         // The low-end table is not in flash order: growing zImage
                                         // in place would run into "vendor".
                                         UnfitCase{"MovesIntoAFixedPartition", true, 0xD0001, 0x10000,
                                                   "[zImage] and [vendor] overlap"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Images too large for a 32-bit file size: the plan must still see the whole
// size, also in the 32-bit appliance build (run under qemu when it is set),
// rather than take the image for absent and report success without it.
TEST_F(FisFlashing, AnImageOfGigabytesIsRefusedByTheHostAndTheArmBuild) {
  Install(flash_fixture::StandardLayout(), false);
  std::vector<std::vector<std::string>> commands = {{updater_fixture::kUpdaterInRoot, "-g"}};
  std::vector<std::string> programs = {UPDATER_PROGRAM};
  // The arm build is added only when its program is given, and it runs under qemu installed in the
  // root.
  if (const char *arm = std::getenv("ARM_UPDATER_SIM"); arm != nullptr && *arm != '\0') {
    root_.installProgram(updater_fixture::kQemuArm, updater_fixture::kQemuArm);
    commands.push_back({updater_fixture::kQemuArm, updater_fixture::kUpdaterInRoot, "-g"});
    programs.push_back(arm);
  }
  const std::string zImage = std::string(updater_fixture::kPatchFolder) + "/zImage";
  root_.writeFile(zImage, "");
  for (size_t build = 0; build < programs.size(); ++build) {
    updater_fixture::InstallUpdater(root_, programs[build]);
    // Just past 2 GiB; and past 4 GiB with low 32 bits that would fit zImage.
    for (uintmax_t bytes : {uintmax_t{0x80001000}, uintmax_t{0x100005000}}) {
      SCOPED_TRACE(programs[build] + " with an image of " + std::to_string(bytes) + " bytes");
      // resize_file makes a sparse file, so no gigabytes are actually written.
      std::filesystem::resize_file(root_.hostPath(zImage), bytes);  // sparse
      approot::RunResult result = root_.run(commands[build]);
      EXPECT_EQ(result.exitStatus, 19) << result.standardError;
      // A missing progress file reads as an empty string, so the check fails instead of throwing.
      EXPECT_THAT(root_.readFileIfExists("/tmp/update.progress").value_or(""), StartsWith("P:-19:      "));
      EXPECT_TRUE(chip_->image() == before_);
    }
  }
}

TEST_F(FisFlashing, AWriteFailureInAMiddlePartitionRollsTheChipBack) {
  Install(flash_fixture::StandardLayout(), false);
  flash_fixture::WriteImage(root_, "zImage", Image(0x7000, 1));
  flash_fixture::WriteImage(root_, "rd.bin", Image(0x7000, 2));
  flash_fixture::WriteImage(root_, "AllLib.tgz", Image(0x9000, 3));
  // Each of the three write tries on device 2 fails, so the update gives up on that partition and
  // rolls back.
  for (uint32_t attempt = 1; attempt <= 3; ++attempt) chip_->failNth(flashsim::OpKind::Write, 2, attempt);

  UpdaterRun run = RunUpdate();

  EXPECT_EQ(run.result.exitStatus, 20);
  EXPECT_THAT(run.progress, StartsWith("P:-20:"));
  EXPECT_TRUE(chip_->image() == before_);
  // Every device window must match the original layout again, so any partition move is undone
  // along with the data.
  for (const flash_fixture::Partition &partition : layout_.partitions)
    EXPECT_EQ(chip_->window(partition.device), (flashsim::Window{layout_.chipBase + partition.offset, partition.size}));
  EXPECT_THAT(run.syslog, Contains(HasSubstr("Try to Update [/dev/mtd2] 3 counts failed")));
  // After a rollback that succeeds, the work folder is removed.
  EXPECT_FALSE(root_.exists(updater_fixture::kWorkFolder));
}

TEST_F(FisFlashing, AFailedRollbackNamesTheWorkFolderThatStillHoldsTheSavedPartitions) {
  Install(flash_fixture::StandardLayout(), false);
  flash_fixture::WriteImage(root_, "zImage", Image(0x7000, 1));
  chip_->failNth(flashsim::OpKind::Write, 1, 1);
  chip_->failNth(flashsim::OpKind::Write, 1, 2);
  chip_->failNth(flashsim::OpKind::Write, 1, 3);
  chip_->failNth(flashsim::OpKind::Erase, 1, 4);  // the rollback's erase

  UpdaterRun run = RunUpdate();

  EXPECT_EQ(run.result.exitStatus, 20);
  EXPECT_THAT(run.syslog, Contains(HasSubstr("the saved partitions stay in [/volume1/upd@te/b@ckup]")));
  EXPECT_THAT(run.syslog, Contains(HasSubstr("work folder kept for recovery: [/volume1/upd@te/b@ckup]")));
  // The saved copy is the partition's old data padded with 0xFF to the full partition size.
  std::vector<uint8_t> saved = flash_fixture::OldData(layout_, layout_["zImage"]);
  saved.resize(layout_["zImage"].size, 0xFF);
  EXPECT_EQ(root_.readFile("/volume1/upd@te/b@ckup/mtd_zImage"), std::string(saved.begin(), saved.end()));
}

TEST_F(FisFlashing, TheBackupSavesEveryDirectoryEntryAndFailsOnAnUnknownOne) {
  Install(flash_fixture::StandardLayout(), false);
  std::string steps = flashtest::Probe(root_, [] {
    if (!flash_fixture::EnterPatchFolder(false)) return std::string("no patch folder");
    FISEntry *entries = nullptr;
    int count = 0;
    UPDTReadFISDirectory(&entries, &count);
    std::string result = std::to_string(UPDTBackupOldPartition(entries, count));
    // Renaming the fourth entry to a name the backup does not know makes the second backup fail at
    // that entry.
    std::strcpy(entries[3].name, "unknown");
    result += " " + std::to_string(UPDTBackupOldPartition(entries, count));
    std::free(entries);
    return result;
  });
  EXPECT_EQ(steps, "0 -1");
  // 30 + 5 k after entry k; the entry after the third one stopped it.
  EXPECT_THAT(root_.readFileIfExists("/tmp/update.progress").value_or(""), StartsWith("P:40:      "));
  // The copies are checked only for partitions listed before "AllLib.tgz", each against the
  // device's current bytes.
  for (const flash_fixture::Partition &partition : layout_.partitions) {
    if (partition.name == "AllLib.tgz") break;
    std::vector<uint8_t> bytes = chip_->deviceBytes(partition.device);
    EXPECT_EQ(root_.readFile("/volume1/upd@te/b@ckup/mtd_" + partition.name), std::string(bytes.begin(), bytes.end()))
        << partition.name;
  }
}

struct FolderCase {
  const char *name;
  std::string folder;
  int result;
};

class PatchFolderInCommands : public FisFlashing, public testing::WithParamInterface<FolderCase> {};

TEST_P(PatchFolderInCommands, IsOneQuotedArgumentOrTheCommandIsRefused) {
  Install(flash_fixture::StandardLayout(), false);
  const std::string folder = GetParam().folder;
  root_.makeFolder(folder);
  // The probe captures folder by reference and runs inside the root.
  std::string answer = flashtest::Probe(root_, [&] {
    if (!flash_fixture::EnterPatchFolder(false, folder.c_str())) return std::string("cd");
    FISEntry *entries = nullptr;
    int count = 0;
    UPDTReadFISDirectory(&entries, &count);
    std::string result = std::to_string(UPDTBackupOldPartition(entries, count));
    std::free(entries);
    return result;
  });
  EXPECT_EQ(answer, std::to_string(GetParam().result));
  // The folder name contains a command substitution, and it must reach the command as one quoted
  // argument, so /pwned must never appear.
  EXPECT_FALSE(root_.exists("/pwned"));
  if (GetParam().result == 0) {
    std::vector<uint8_t> redBoot = chip_->deviceBytes(0);
    EXPECT_EQ(root_.readFile(folder + "/b@ckup/mtd_RedBoot"), std::string(redBoot.begin(), redBoot.end()));
  } else {
    // A command too long for the folder path is refused: the syslog says it does not fit, and no
    // backup folder is created.
    EXPECT_THAT(root_.syslogMessages(), Contains(HasSubstr("does not fit")));
    EXPECT_FALSE(root_.exists(folder + "/b@ckup"));
  }
}

// Lengths differ across tests here: 110 characters already make the backup command too long.
INSTANTIATE_TEST_SUITE_P(Folders, PatchFolderInCommands,
                         testing::Values(FolderCase{"WithQuotesAndBlanks", "/volume1/it's a '$(touch /pwned)'", 0},
                                         FolderCase{"TooLongForTheCommand", "/volume1/" + std::string(110, 'p'), -1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FisFlashing, LockingAllLeavesTheBootLoaderSettingsAndTheDirectoryAlone) {
  Install(flash_fixture::StandardLayout(), false);
  // Unlocking everything first makes the locks set by UPDTLockAll(1) visible.
  chip_->setAllLocks(false);
  EXPECT_EQ(flashtest::Probe(root_,
                             [] {
                               // Each probe chooses the flash layout before locking.
                               UPDTChooseFlashLayout(0);
                               return std::to_string(UPDTLockAll(1));
                             }),
            "0");
  for (const flash_fixture::Partition &partition : layout_.partitions) {
    // Lock-all skips the boot loader settings and the directory, so those two stay unlocked while
    // every other partition is locked.
    bool settings = partition.name == "RedBoot Config" || partition.name == "FIS Directory";
    EXPECT_EQ(chip_->locked(Address(partition.name)), !settings) << partition.name;
  }
  chip_->failNth(flashsim::OpKind::Request, 2, 3);  // the unlock request on rd.gz
  EXPECT_EQ(flashtest::Probe(root_,
                             [] {
                               UPDTChooseFlashLayout(0);
                               return std::to_string(UPDTLockAll(0));
                             }),
            "-1");
  // Unlocking runs in layout order and stops at the first failure: zImage, before rd.gz, is
  // unlocked, while rd.gz and AllLib.tgz stay locked and the call returns -1.
  EXPECT_FALSE(chip_->locked(Address("zImage")));
  EXPECT_TRUE(chip_->locked(Address("rd.gz")));
  EXPECT_TRUE(chip_->locked(Address("AllLib.tgz")));
  EXPECT_THAT(root_.syslogMessages(), Contains("UPDTLockAll: VELTMTDUnlockPartition(/dev/mtd2) fail"));
}

}  // namespace
