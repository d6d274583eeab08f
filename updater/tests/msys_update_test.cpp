// The updater run end to end on a simulated single "MSys" chip: the plan,
// the backup, the re-partitioning, the writing and the rollback, seen in
// the chip, the progress entries, syslog and the exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "flash_fixture.h"
#include "single_chip_fixture.h"

namespace {

using approot::ApplianceRoot;
using flash_fixture::Layout;
using flash_fixture::Partition;
using testing::Contains;
using testing::ContainsRegex;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using namespace updater_fixture;
using namespace single_chip_fixture;

TEST_F(SingleChip, GroupUpdateWritesOnlyThePartitionsWithImages) {
  WriteImage("zImage", Image(60, 11));
  WriteImage("rd.gz", Image(80, 12));
  std::vector<uint8_t> before = chip_->image();
  ChipRun run = Run({"-g"});
  ASSERT_TRUE(run.result.exited());
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_THAT(run.entries, ElementsAreArray({"A:0:", "A:10:", "P:0:", "P:10:", "P:20:", "P:60:", "P:70:", "P:75:",
                                             "P:100:", "C:0:", "C:100:", "R:0:", "R:0:"}));
  for (const char *skipped : {"RedBoot", "AllLib.tgz", "vendor", "veltcfg", "RedBoot Config", "FIS Directory"})
    EXPECT_THAT(run.syslog, Contains(std::string("UPDTMSysDoPatch: skip updating [") + skipped + "]"));
  std::vector<uint8_t> expected = before;
  for (const char *name : {"zImage", "rd.gz"})
    std::copy(images_[name].begin(), images_[name].end(), expected.begin() + layout_[name].offset);
  EXPECT_TRUE(chip_->image() == expected);
  EXPECT_EQ(Blocks(), kOldBlocks);
  EXPECT_EQ(chip_->dataLength(1), images_["zImage"].size());
  EXPECT_EQ(chip_->dataLength(2), images_["rd.gz"].size());
  EXPECT_FALSE(JournalHas("0x40044D18"));
  EXPECT_TRUE(root_.exists("/volume1/VeltUpgrade.tar.gz") || !root_.exists("/volume1/upd@te/hda1.tgz"));
}

TEST_F(SingleChip, GroupUpdateRepartitionsWhenAnImageOutgrowsItsPartition) {
  for (const Partition &partition : layout_.partitions)
    WriteImage(partition.name, Image(partition.name == "zImage" ? 70 : 2, static_cast<uint8_t>(20 + partition.device)));
  ChipRun run = Run({"-g"});
  ASSERT_TRUE(run.result.exited());
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_THAT(run.syslog, Contains(ContainsRegex("^UPDTMSysDoPatch\\([0-9]+\\): NEED RE-PARTITION!!$")));
  // "zImage" took six blocks from "AllLib.tgz", the partition with the most to spare.
  EXPECT_EQ(Blocks(), std::vector<uint32_t>({16, 70, 96, 730, 16, 16, 8, 15}));
  EXPECT_TRUE(JournalHas("ioctl mtd0 0x40044D18 967 = 0"));
  EXPECT_TRUE(JournalHas("ioctl mtd0 0x40044D19 = 0"));
  for (const Partition &partition : layout_.partitions) {
    std::vector<uint8_t> bytes = chip_->deviceBytes(partition.device);
    const std::vector<uint8_t> &image = images_[partition.name];
    EXPECT_TRUE(std::equal(image.begin(), image.end(), bytes.begin())) << partition.name;
  }
  EXPECT_THAT(run.entries, Contains("P:100:"));
}

TEST_F(SingleChip, GroupUpdateMissingAnImageForARepartitionWritesNothing) {
  WriteImage("zImage", Image(70, 11));
  std::vector<uint8_t> before = chip_->image();
  ChipRun run = Run({"-g"});
  EXPECT_EQ(run.result.exitStatus, 20);
  EXPECT_EQ(run.entries.back(), "P:-20:");
  EXPECT_THAT(run.syslog, Contains(ContainsRegex("failed to update. \\[RedBoot.msys\\] does not exist$")));
  EXPECT_THAT(run.syslog, Not(Contains(HasSubstr("UPDTMSysRollBack"))));
  EXPECT_TRUE(chip_->image() == before);
  EXPECT_EQ(Blocks(), kOldBlocks);
  EXPECT_FALSE(JournalHas("0x40044D18"));
}

// Updates whose configuration migration fails roll the chip back from the
// saved copies: with the re-partitioning undone first.
TEST_F(SingleChip, RepartitionedUpdateFillsMovedPartitionsFromTheirDataAndRollsBack) {
  MakeConfigMigrationFail(root_);
  WriteImage("zImage", Image(70, 11));
  std::vector<uint8_t> before = chip_->image();
  ChipRun run = Run();
  EXPECT_EQ(run.result.exitStatus, 17);
  EXPECT_EQ(run.entries.back(), "C:-17:");
  // Partitions without an image get only the blocks of their data from the
  // saved copy: the shrunk "AllLib.tgz" is not overrun.
  EXPECT_THAT(
      DdCommands(run, "UPDTMSysDoPatch"),
      ElementsAreArray({"/bin/dd if='/volume1/upd@te/b@ckup/mtd_RedBoot' of='/dev/mtd0' bs=16384 count=15]",
                        "/bin/dd if='zImage' of='/dev/mtd1' bs=16384]",
                        "/bin/dd if='/volume1/upd@te/b@ckup/mtd_rd.gz' of='/dev/mtd2' bs=16384 count=75]",
                        "/bin/dd if='/volume1/upd@te/b@ckup/mtd_AllLib.tgz' of='/dev/mtd3' bs=16384 count=128]",
                        "/bin/dd if='/volume1/upd@te/b@ckup/mtd_vendor' of='/dev/mtd4' bs=16384 count=4]",
                        "/bin/dd if='/volume1/upd@te/b@ckup/mtd_veltcfg' of='/dev/mtd5' bs=16384 count=2]",
                        "/bin/dd if='/volume1/upd@te/b@ckup/mtd_RedBoot Config' of='/dev/mtd6' bs=16384 count=1]",
                        "/bin/dd if='/volume1/upd@te/b@ckup/mtd_FIS Directory' of='/dev/mtd7' bs=16384 count=1]"}));
  // The format left every partition without data: all eight are written back.
  EXPECT_EQ(std::count_if(run.syslog.begin(), run.syslog.end(),
                          [](const std::string &line) {
                            return line.starts_with("UPDTMSysRollBack(") &&
                                   line.find("): writing [") != std::string::npos;
                          }),
            8);
  // Backup 30 to 65, writing 65 + 5i for all eight, the migration's stage,
  // and the rollback's 65 + 5i again; the final entry keeps the stage C.
  EXPECT_THAT(run.entries,
              ElementsAreArray({"A:0:",  "A:10:", "A:100:", "P:0:",  "P:10:",  "P:20:",  "P:30:", "P:35:", "P:40:",
                                "P:45:", "P:50:", "P:55:",  "P:60:", "P:65:",  "P:60:",  "P:65:", "P:70:", "P:75:",
                                "P:80:", "P:85:", "P:90:",  "P:95:", "P:100:", "P:100:", "C:0:",  "P:65:", "P:70:",
                                "P:75:", "P:80:", "P:85:",  "P:90:", "P:95:",  "P:100:", "C:-17:"}));
  EXPECT_TRUE(chip_->image() == before);
  EXPECT_EQ(Blocks(), kOldBlocks);
  EXPECT_FALSE(root_.exists(kWorkFolder));
}

// Updates whose images all fit their partitions, rolled back without a
// re-partitioning: only "zImage", the one partition the update wrote, is
// written back, from its start without an erase ahead, so the chip's table
// gives every data length of before to the byte, and the next update can
// still take blocks from a partition for an image that outgrows its own.
struct RollbackInPlaceCase {
  const char *name;
  bool migrationFails;
  std::function<void(flashsim::Chip &)> faults;  // or null
  int status;
};

void PrintTo(const RollbackInPlaceCase &param, std::ostream *out) { *out << param.name; }

class RollbackInPlace : public SingleChip, public testing::WithParamInterface<RollbackInPlaceCase> {};

TEST_P(RollbackInPlace, KeepsTheDataLengthsForTheNextUpdate) {
  const RollbackInPlaceCase &param = GetParam();
  if (param.migrationFails) MakeConfigMigrationFail(root_);
  WriteImage("zImage", Image(60, 11));
  std::vector<uint8_t> before = chip_->image();
  if (param.faults) param.faults(*chip_);
  ChipRun run = Run();
  ASSERT_EQ(run.result.exitStatus, param.status);
  EXPECT_FALSE(JournalHas("0x40044D18"));
  EXPECT_TRUE(chip_->image() == before);
  EXPECT_EQ(Blocks(), kOldBlocks);
  EXPECT_THAT(DataLengths(),
              ElementsAreArray<uint32_t>({0x3A448, 0xC5EDA, 0x12C000, 0x200000, 0x10000, 0x8000, 0x1000, 0x600}));
  // Neither the update nor its rollback erased or wrote any partition but "zImage".
  std::map<int, int> changes = ChangesByDevice();
  EXPECT_EQ(changes.size(), 1u) << testing::PrintToString(changes);
  EXPECT_GT(changes[1], 0);
  EXPECT_THAT(run.syslog, Contains("UPDTMSysRollBack: [RedBoot] holds what was saved; left alone"));
  // Every partition still reports its step and its line.
  for (const Partition &partition : layout_.partitions)
    EXPECT_THAT(run.syslog, Contains("UPDTMSysRollBack: Finish updating [" + partition.name + "]"));
  EXPECT_THAT(run.entries,
              testing::IsSupersetOf({"P:65:", "P:70:", "P:75:", "P:80:", "P:85:", "P:90:", "P:95:", "P:100:"}));
  EXPECT_FALSE(root_.exists(kWorkFolder));

  root_.remove("/usr/velt/etc/manutil.conf");
  WriteImage("zImage", Image(70, 12));
  run = Run();
  EXPECT_EQ(run.result.exitStatus, 0);
  ExpectZImageRepartitioned();
}

INSTANTIATE_TEST_SUITE_P(
    Updates, RollbackInPlace,
    testing::Values(RollbackInPlaceCase{"MigrationFails", true, nullptr, 17},
                    RollbackInPlaceCase{"ZImageWriteFails", false,
                                        [](flashsim::Chip &chip) { chip.failNth(flashsim::OpKind::Write, 1, 30); }, 20},
                    // The chip is not changed at all.
                    RollbackInPlaceCase{"FirstZImageWriteFails", false,
                                        [](flashsim::Chip &chip) { chip.failNth(flashsim::OpKind::Write, 1, 1); }, 20},
                    // The rollback's read of the chip's table (the second
                    // request on "/dev/mtd0") fails: the partitions the plan
                    // did not write still come back only where they differ.
                    RollbackInPlaceCase{"RollbackCannotReadTheTable", true,
                                        [](flashsim::Chip &chip) { chip.failNth(flashsim::OpKind::Request, 0, 2); },
                                        17}),
    [](const auto &info) { return std::string(info.param.name); });

// The data lengths a rollback gives back are those the chip's table had
// before the update, not what the saved copies seem to hold: an image that
// shrank leaves its old blocks behind its new length, and an image may end
// in erased blocks. The rolled-back update runs whole, or is cut (in the
// middle of "zImage", or in its rollback) and run again, which puts the
// chip back first.
class ShrunkImage : public SingleChip, public testing::WithParamInterface<uint64_t> {};

TEST_P(ShrunkImage, RollbackGivesBackItsLength) {
  WriteImage("AllLib.tgz", Image(730, 31));
  ASSERT_EQ(Run().result.exitStatus, 0);
  WriteImage("AllLib.tgz", Image(100, 32));
  ASSERT_EQ(Run().result.exitStatus, 0);
  ASSERT_EQ(chip_->dataLength(3), 100 * kBlock - 100);
  root_.remove(std::string(kPatchFolder) + "/AllLib.tgz");
  MakeConfigMigrationFail(root_);
  WriteImage("zImage", Image(60, 11));
  if (uint64_t cut = GetParam()) {
    chip_->cutPowerAt(chip_->operations() + cut);
    ASSERT_EQ(Run().result.signal, 9);
    chip_->restorePower();
  }
  ASSERT_EQ(Run().result.exitStatus, 17);
  EXPECT_EQ(chip_->dataLength(3), 100 * kBlock - 100);
  EXPECT_EQ(chip_->dataLength(1), 0xC5EDAu);

  // "zImage" of 94 blocks takes 30 from "AllLib.tgz", which has 636 to spare.
  root_.remove("/usr/velt/etc/manutil.conf");
  WriteImage("zImage", Image(94, 12));
  ChipRun run = Run();
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_EQ(chip_->window(1)->size, 94 * kBlock);
  std::vector<uint8_t> zImage = chip_->deviceBytes(1);
  EXPECT_TRUE(std::equal(images_["zImage"].begin(), images_["zImage"].end(), zImage.begin()));
}

// The requests of the rolled-back update before the cut: none, about the
// middle of its writes of "zImage", and in its rollback.
INSTANTIATE_TEST_SUITE_P(Runs, ShrunkImage, testing::Values(0, 1280, 1560), [](const auto &info) {
  return info.param == 0 ? std::string("Whole") : "CutAtRequest" + std::to_string(info.param);
});

TEST_F(SingleChip, RollbackGivesBackTheLengthOfAnImageEndingInErasedBlocks) {
  std::vector<uint8_t> rd = Image(80, 33);
  std::fill(rd.end() - 10 * kBlock, rd.end(), 0xFF);
  WriteImage("rd.gz", rd);
  ASSERT_EQ(Run().result.exitStatus, 0);
  ASSERT_EQ(chip_->dataLength(2), rd.size());
  root_.remove(std::string(kPatchFolder) + "/rd.bin");
  MakeConfigMigrationFail(root_);
  WriteImage("zImage", Image(60, 11));
  ASSERT_EQ(Run().result.exitStatus, 17);
  EXPECT_EQ(chip_->dataLength(2), rd.size());
}

// The manifest of a backup is read by whichever build runs next: the host
// build and the arm one (under qemu) write it alike, byte for byte, each
// partition with its data length from the chip's table, and its last line
// checking the lines before it. A rollback that fails keeps it.
TEST_F(SingleChip, ManifestIsWrittenAlikeByBothBuilds) {
  const char *arm = std::getenv("ARM_UPDATER_SIM");
  if (arm == nullptr || *arm == '\0') GTEST_SKIP() << "ARM_UPDATER_SIM is not set";
  const std::string manifest = std::string(kWorkFolder) + "/manifest";
  auto keptManifest = [&](const std::vector<std::string> &program) {
    chip_.emplace(flash_fixture::InstallSingleChip(root_, layout_));
    chip_->failNth(flashsim::OpKind::Write, 1, 30);
    chip_->failNth(flashsim::OpKind::Write, 1, 31);
    root_.remove(kWorkFolder);
    EXPECT_EQ(root_.run(program).exitStatus, 20);
    return root_.readFileIfExists(manifest).value_or("");
  };
  WriteImage("zImage", Image(60, 11));
  std::string host = keptManifest({kUpdaterInRoot});
  EXPECT_THAT(host, testing::StartsWith("# length crc-32 data-length name; the last line: crc-32 of all before it\n"));
  EXPECT_THAT(host, ContainsRegex(" 00000600 FIS Directory\n# crc-32 [0-9a-f]{8}\n$"));
  EXPECT_THAT(host, ContainsRegex("\n262144 [0-9a-f]{8} 0003a448 RedBoot\n"));
  EXPECT_THAT(host, ContainsRegex("\n1048576 [0-9a-f]{8} 000c5eda zImage\n"));
  EXPECT_EQ(keptManifest(InstallArmUpdater(root_, arm)), host);
}

struct RefusedPlanCase {
  const char *name;
  std::vector<std::pair<std::string, uint32_t>> images;  // partition, blocks (whole blocks)
  int status;
  const char *logLine;
  bool backedUp;  // the work folder was made
};

void PrintTo(const RefusedPlanCase &param, std::ostream *out) { *out << param.name; }

class RefusedPlan : public SingleChip, public testing::WithParamInterface<RefusedPlanCase> {};

TEST_P(RefusedPlan, StopsBeforeAnyWrite) {
  for (const auto &[partition, blocks] : GetParam().images)
    WriteImage(partition, flashtest::Pattern(blocks * kBlock, 40));
  std::vector<uint8_t> before = chip_->image();
  ChipRun run = Run();
  EXPECT_EQ(run.result.exitStatus, GetParam().status);
  EXPECT_EQ(run.entries.back(), "P:-" + std::to_string(GetParam().status) + ":");
  EXPECT_THAT(run.syslog, Contains(ContainsRegex(GetParam().logLine)));
  EXPECT_TRUE(chip_->image() == before);
  EXPECT_EQ(Blocks(), kOldBlocks);
  EXPECT_FALSE(JournalHas("write "));
  EXPECT_EQ(root_.exists(kWorkFolder), GetParam().backedUp);
}

// Every partition filled to its last block needs 967 blocks: the whole chip.
std::vector<std::pair<std::string, uint32_t>> FullChip(uint32_t extraForZImage) {
  return {{"RedBoot", 16}, {"zImage", 64 + extraForZImage}, {"rd.gz", 96},        {"AllLib.tgz", 736}, {"vendor", 16},
          {"veltcfg", 16}, {"RedBoot Config", 8},           {"FIS Directory", 15}};
}

INSTANTIATE_TEST_SUITE_P(
    Plans, RefusedPlan,
    testing::Values(RefusedPlanCase{"NeedsOneBlockMoreThanTheChip", FullChip(1), 19,
                                    "the binary size exceeds flash size limit\\(total = 968 blocks\\)$", false},
                    // A fixed partition takes a block in the balancing but keeps its size.
                    RefusedPlanCase{
                        "FixedPartitionOutgrown", {{"vendor", 17}}, 19, "\\[vendor\\] holds 0x00044000 bytes", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SingleChip, PlanOfExactlyTheWholeChipIsWritten) {
  for (const auto &[partition, blocks] : FullChip(0)) WriteImage(partition, flashtest::Pattern(blocks * kBlock, 41));
  ChipRun run = Run({"-g"});
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_EQ(Blocks(), kOldBlocks);
  for (const Partition &partition : layout_.partitions)
    EXPECT_TRUE(chip_->deviceBytes(partition.device) == images_[partition.name]) << partition.name;
}

// Failures once the plan was made: the status, the final entry, the chip
// afterwards and what became of the work folder.
struct FailureCase {
  const char *name;
  std::vector<std::string> arguments;
  uint32_t zImageBlocks;  // 70 re-partitions the chip
  std::function<void(flashsim::Chip &)> faults;
  int status;
  const char *finalEntry;
  const char *logLine;
  bool chipAsBefore;
  bool workFolderKept;
};

void PrintTo(const FailureCase &param, std::ostream *out) { *out << param.name; }

class Failure : public SingleChip, public testing::WithParamInterface<FailureCase> {};

TEST_P(Failure, LeavesTheChipAsItWas) {
  const FailureCase &param = GetParam();
  MakeConfigMigrationFail(root_);
  WriteImage("zImage", Image(param.zImageBlocks, 11));
  WriteImage("rd.gz", Image(50, 12));
  std::vector<uint8_t> before = chip_->image();
  if (param.faults) param.faults(*chip_);
  ChipRun run = Run(param.arguments);
  ASSERT_TRUE(run.result.exited());
  EXPECT_EQ(run.result.exitStatus, param.status);
  EXPECT_EQ(run.entries.back(), param.finalEntry);
  EXPECT_THAT(run.syslog, Contains(ContainsRegex(param.logLine)));
  if (param.chipAsBefore) {
    EXPECT_TRUE(chip_->image() == before);
    EXPECT_EQ(Blocks(), kOldBlocks);
  }
  EXPECT_EQ(root_.exists(kWorkFolder), param.workFolderKept);
  // A rollback that failed keeps every saved copy.
  if (param.workFolderKept && !param.chipAsBefore) {
    for (const Partition &partition : layout_.partitions)
      EXPECT_TRUE(root_.exists(std::string(kWorkFolder) + "/mtd_" + partition.name)) << partition.name;
  }
}

using flashsim::OpKind;

INSTANTIATE_TEST_SUITE_P(Faults, Failure,
                         testing::Values(FailureCase{"TableCannotBeRead",
                                                     {},
                                                     60,
                                                     [](flashsim::Chip &chip) { chip.failNth(OpKind::Request, 0, 1); },
                                                     18,
                                                     "P:-18:",
                                                     "fail to get partition information, errno = 5$",
                                                     true,
                                                     false},
                                         FailureCase{"BackupFails",
                                                     {},
                                                     60,
                                                     [](flashsim::Chip &chip) { chip.failNth(OpKind::Read, 3, 1); },
                                                     15,
                                                     "P:-15:",
                                                     "^UPDTMSysUpdate\\([0-9]+\\): fail to backup old patch info $",
                                                     true,
                                                     true},
                                         FailureCase{
                                             "MigrationFails",
                                             {},
                                             60,
                                             nullptr,
                                             17,
                                             "C:-17:",
                                             "\\(UPDTUpdateConfig\\) Failed to update \\[/usr/velt/etc/manutil.conf\\]",
                                             true,
                                             false},
                                         FailureCase{"WriteFails",
                                                     {},
                                                     60,
                                                     [](flashsim::Chip &chip) { chip.failNth(OpKind::Write, 2, 1); },
                                                     20,
                                                     "P:-20:",
                                                     "^UPDTMSysUpdate\\([0-9]+\\): fail to patch new binaries!!$",
                                                     true,
                                                     false},
                                         FailureCase{"WriteFailsAfterRepartitioning",
                                                     {},
                                                     70,
                                                     [](flashsim::Chip &chip) { chip.failNth(OpKind::Write, 2, 1); },
                                                     20,
                                                     "P:-20:",
                                                     "fail to patch new binaries!!$",
                                                     true,
                                                     false},
                                         // The format erased the chip before the partition request failed.
                                         FailureCase{"PartitionRequestFails",
                                                     {},
                                                     70,
                                                     [](flashsim::Chip &chip) { chip.failNth(OpKind::Request, 0, 3); },
                                                     20,
                                                     "P:-20:",
                                                     "failed to partition, errno = 5$",
                                                     true,
                                                     false},
                                         FailureCase{"GroupUpdateWriteFailsWithoutRollback",
                                                     {"-g"},
                                                     60,
                                                     [](flashsim::Chip &chip) { chip.failNth(OpKind::Write, 2, 1); },
                                                     20,
                                                     "P:-20:",
                                                     "fail to patch new binaries!!$",
                                                     false,
                                                     false},
                                         // The rollback cannot write "rd.gz" back either: everything else is
                                         // restored, and the saved copies stay for a restore by hand.
                                         FailureCase{"RollbackFails",
                                                     {},
                                                     60,
                                                     [](flashsim::Chip &chip) {
                                                       chip.failNth(OpKind::Write, 2, 10);
                                                       chip.failNth(OpKind::Write, 2, 11);
                                                     },
                                                     20,
                                                     "P:-20:",
                                                     "work folder kept for recovery: \\[/volume1/upd@te/b@ckup\\]$",
                                                     false,
                                                     true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SingleChip, LowEndEditionTableIsRefusedBeforeAnyWrite) {
  Appliance appliance;
  appliance.model = "nestora_vondel";
  WriteAppliance(root_, appliance);
  std::vector<uint8_t> before = chip_->image();
  WriteImage("zImage", Image(60, 11));
  ChipRun run = Run({"-g"});
  EXPECT_EQ(run.result.exitStatus, 19);
  EXPECT_EQ(run.entries.back(), "P:-19:");
  EXPECT_THAT(run.syslog, Contains(ContainsRegex("a plan of 6 records does not describe the chip's 8 partitions$")));
  EXPECT_TRUE(chip_->image() == before);
  EXPECT_FALSE(JournalHas("write "));
}

// A patch folder whose name holds a blank, a quote, a ';' and a command
// substitution: every command the update builds passes it as one argument.
TEST_F(SingleChip, HostileNamesInThePatchFolderStayNames) {
  MakeConfigMigrationFail(root_);
  const std::string folder = "/volume1/it's a; $(touch /x) `touch /y` folder";
  root_.makeFolder(folder);
  root_.writeFile(folder + "/VERSION", root_.readFile("/volume1/upd@te/VERSION"));
  root_.installProgram(UPDATER_PROGRAM, folder + "/updater");
  std::vector<uint8_t> zImage = Image(70, 11);
  root_.writeFile(folder + "/zImage", std::string(zImage.begin(), zImage.end()));
  root_.writeFile(folder + "/hda1.tgz", "system archive\n");
  std::vector<uint8_t> before = chip_->image();
  approot::RunResult result = root_.run({folder + "/updater"});
  // The configuration migration is made to fail: the chip is rolled back.
  EXPECT_EQ(result.exitStatus, 17);
  EXPECT_TRUE(chip_->image() == before);
  EXPECT_FALSE(root_.exists("/x"));
  EXPECT_FALSE(root_.exists("/y"));
  EXPECT_FALSE(root_.exists(folder + "/b@ckup"));
  EXPECT_EQ(root_.readFileIfExists("/volume1/VeltUpgrade.tar.gz").value_or(""), "system archive\n");
  EXPECT_THAT(root_.syslogMessages(),
              Contains(HasSubstr("command=[/bin/dd if='/volume1/it'\\''s a; $(touch /x) `touch /y` folder/b@ckup/"
                                 "mtd_rd.gz' of='/dev/mtd2' bs=16384 count=75]")));
}

// A run whose rollback failed leaves what a power cut after the format
// leaves: a chip neither old nor new, and the complete backup with its
// manifest and flashing mark. The next run puts the chip back as the backup
// has it before anything else and goes on, or, when it cannot vouch for
// every copy, touches nothing.
struct InterruptedCase {
  const char *name;
  std::vector<std::string> arguments;
  std::function<void(ApplianceRoot &)> damage;  // to the work folder, or null
  int status;
};

void PrintTo(const InterruptedCase &param, std::ostream *out) { *out << param.name; }

class AfterAnInterruptedChipUpdate : public SingleChip, public testing::WithParamInterface<InterruptedCase> {};

TEST_P(AfterAnInterruptedChipUpdate, TheBackupIsPutBackFirstOrLeftAlone) {
  const InterruptedCase &param = GetParam();
  WriteImage("zImage", Image(70, 11));
  // The write of "rd.gz" fails after the re-partitioning, and so does the
  // rollback's.
  chip_->failNth(OpKind::Write, 2, 1);
  chip_->failNth(OpKind::Write, 2, 2);
  ASSERT_EQ(Run().result.exitStatus, 20);
  ASSERT_TRUE(root_.exists(std::string(kWorkFolder) + "/flashing"));
  std::vector<uint8_t> interrupted = chip_->image();
  if (param.damage) param.damage(root_);
  size_t requestsBefore = chip_->journal().size();

  ChipRun run = Run(param.arguments);

  EXPECT_EQ(run.result.exitStatus, param.status);
  if (param.status == 0) {
    EXPECT_THAT(run.syslog, Contains(HasSubstr("the saved partitions were put back")));
    EXPECT_THAT(root_.readFile(kUpdateLog), HasSubstr("putting back the saved partitions"));
    ExpectZImageRepartitioned();
    EXPECT_FALSE(root_.exists(kWorkFolder));
  } else {
    EXPECT_TRUE(chip_->image() == interrupted);
    std::vector<std::string> journal = chip_->journal();
    for (size_t i = requestsBefore; i < journal.size(); ++i) {
      EXPECT_THAT(journal[i], Not(HasSubstr(" write mtd")));
      EXPECT_THAT(journal[i], Not(HasSubstr("0x40044D18")));
    }
    EXPECT_TRUE(root_.exists(std::string(kWorkFolder) + "/flashing"));
    EXPECT_TRUE(root_.exists(std::string(kWorkFolder) + "/mtd_rd.gz"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AfterAnInterruptedChipUpdate,
    testing::Values(
        InterruptedCase{"UpdateRestoresThenGoesOn", {}, nullptr, 0},
        InterruptedCase{"GroupUpdateTouchesNothing", {"-g"}, nullptr, 15},
        InterruptedCase{"ManifestWithoutAPartition",
                        {},
                        [](ApplianceRoot &root) { flash_fixture::RewriteManifest(root, {"AllLib.tgz"}); },
                        15},
        // Copies are written back up to their last block holding data.
        InterruptedCase{
            "ManifestOfAnOlderRun", {}, [](ApplianceRoot &root) { flash_fixture::MakeManifestOlder(root); }, 0},
        InterruptedCase{"CopyNotAsRecorded",
                        {},
                        [](ApplianceRoot &root) {
                          root.writeFile(std::string(kWorkFolder) + "/mtd_vendor", std::string(16 * kBlock, 'v'));
                        },
                        15}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
