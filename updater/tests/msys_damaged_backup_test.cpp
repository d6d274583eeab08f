// The single chip's restores and a backup or a chip they cannot trust: a
// manifest damaged between the backup and the restore, a partition whose
// recorded data length is 0 although it holds data, a chip whose table
// cannot be read, and one whose table gives a partition more data than it
// holds. A restore never trades a partition's data for what a record says:
// it refuses a manifest it cannot trust before it touches anything, and
// writes back no more than what the update changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "single_chip_fixture.h"
#include "single_chip_journal.h"

namespace {

using namespace single_chip_fixture;
using flash_fixture::EndsWithCheckLine;
using flash_fixture::JoinedLines;
using flash_fixture::ManifestLines;
using flash_fixture::Rechecked;
using flash_fixture::WithDataLength;
using single_chip_journal::InPlaceRun;
using single_chip_journal::RequestOf;
using testing::Contains;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

const std::string kManifest = std::string(kWorkFolder) + "/manifest";
const std::string kFlashingMark = std::string(kWorkFolder) + "/flashing";
constexpr const char *kSeenManifest = "/.approot/manifest.seen";
constexpr const char *kDamagedManifest = "/.approot/manifest.damaged";
constexpr const char *kFlashDd = "/.approot/flash-dd";

const std::vector<uint32_t> kOldDataLengths = {0x3A448, 0xC5EDA, 0x12C000, 0x200000, 0x10000, 0x8000, 0x1000, 0x600};

// manifest as the run before the check line wrote it: its first header,
// and no check line.
std::string AsEarlierForm(const std::string &manifest) {
  std::vector<std::string> lines = ManifestLines(manifest);
  if (EndsWithCheckLine(lines)) lines.pop_back();
  if (!lines.empty()) lines.front() = "# length crc-32 data-length name";
  return JoinedLines(lines);
}

std::string WithoutCheckLine(const std::string &manifest) {
  std::vector<std::string> lines = ManifestLines(manifest);
  if (EndsWithCheckLine(lines)) lines.pop_back();
  return JoinedLines(lines);
}

// Requests of a rolled-back update whose images fit, from a fresh chip: its
// first read of the chip's table, and its rollback's first write of "zImage"
// back (after its own read of the table).
struct RollbackRequests {
  uint64_t firstTableRead = 0, firstWriteBack = 0;

  explicit RollbackRequests(const std::vector<std::string> &journal) {
    bool zImageWritten = false, rollbackBegun = false;
    for (const std::string &line : journal) {
      bool tableRead = line.find(" ioctl mtd0 0x80044D1A") != std::string::npos;
      bool zImageWrite = line.find(" write mtd1 ") != std::string::npos;
      if (tableRead && firstTableRead == 0) firstTableRead = RequestOf(line);
      if (rollbackBegun && zImageWrite && firstWriteBack == 0) firstWriteBack = RequestOf(line);
      rollbackBegun = rollbackBegun || (zImageWritten && tableRead);
      zImageWritten = zImageWritten || zImageWrite;
    }
  }
};

class DamagedBackup : public SingleChip {
 protected:
  // The chip as before the update (its table giving the data lengths of
  // tableDataLengths_ where it has them), no work folder, and a "/bin/dd" that,
  // as the update writes "zImage" (after its backup, before any rollback),
  // keeps the manifest as the backup wrote it in kSeenManifest and puts
  // kDamagedManifest, when there is one, in its place.
  void FreshChip() {
    chip_.emplace(flash_fixture::InstallSingleChip(root_, layout_));
    for (const auto &[device, length] : tableDataLengths_) chip_->setDataLength(device, length);
    root_.remove(kWorkFolder);
    root_.installProgram(FLASH_DD_PATH, kFlashDd);
    root_.remove("/bin/dd");
    root_.writeFile("/bin/dd",
                    "#!/bin/sh\ncase \" $* \" in *\" of=/dev/mtd1 \"*)\n  cat '" + kManifest + "' > " + kSeenManifest +
                        "\n  if [ -f " + kDamagedManifest + " ]; then cat " + kDamagedManifest + " > '" + kManifest +
                        "'; fi ;;\nesac\nexec " + kFlashDd + " \"$@\"\n",
                    0755);
  }
  // An update whose configuration migration fails, and whose "zImage" fits
  // its partition, run whole on a fresh chip: the manifest its backup wrote,
  // and its requests. The chip is fresh again afterwards.
  struct RolledBack {
    std::string manifest;
    RollbackRequests requests;
    InPlaceRun inPlace;
  };
  RolledBack RolledBackUpdate() {
    MakeConfigMigrationFail(root_);
    WriteImage("zImage", Image(60, 11));
    FreshChip();
    before_ = chip_->image();
    EXPECT_EQ(Run().result.exitStatus, 17);
    std::vector<std::string> journal = chip_->journal();
    RolledBack run{root_.readFile(kSeenManifest), RollbackRequests(journal), InPlaceRun(journal)};
    FreshChip();
    return run;
  }
  // Cut at the rollback's first write of "zImage" back: "zImage" is new, and
  // the backup, its manifest and the flashing mark stay for the next run.
  void CutAtTheFirstWriteBack(const RollbackRequests &requests) {
    ASSERT_NE(requests.firstWriteBack, 0u);
    chip_->cutPowerAt(requests.firstWriteBack);
    ASSERT_EQ(Run().result.signal, 9);
    chip_->restorePower();
    ASSERT_TRUE(root_.exists(kFlashingMark));
  }
  // After a restore that refused the backup: every partition but "zImage"
  // as before, "zImage" as the update wrote it, and the folder and its mark
  // kept.
  void ExpectChipAsTheUpdateLeftIt() {
    for (const flash_fixture::Partition &partition : layout_.partitions) {
      std::vector<uint8_t> bytes = chip_->deviceBytes(partition.device);
      if (partition.name == "zImage") {
        EXPECT_TRUE(std::equal(images_["zImage"].begin(), images_["zImage"].end(), bytes.begin()));
        EXPECT_EQ(chip_->dataLength(partition.device), images_["zImage"].size());
      } else {
        auto old = before_.begin() + partition.offset;
        EXPECT_TRUE(std::equal(old, old + partition.size, bytes.begin())) << partition.name;
        EXPECT_EQ(chip_->dataLength(partition.device), partition.dataLength) << partition.name;
      }
    }
    EXPECT_TRUE(root_.exists(kFlashingMark));
  }
  // The chip as before the update, with these data lengths, and no work
  // folder.
  void ExpectOldChip(const std::vector<uint32_t> &dataLengths) {
    EXPECT_TRUE(chip_->image() == before_);
    EXPECT_EQ(Blocks(), kOldBlocks);
    EXPECT_THAT(DataLengths(), ElementsAreArray(dataLengths));
    EXPECT_FALSE(root_.exists(kWorkFolder));
  }

  std::vector<uint8_t> before_;
  std::map<int, uint32_t> tableDataLengths_;  // by device
};

// Damages to the manifest, and what a restore makes of them. The damages of
// single lines keep the manifest's form: where it has a check line, that is
// made to check the damaged lines, so that the rule of the lines alone
// decides.
struct DamageCase {
  const char *name;
  std::function<std::string(const std::string &)> damage;
  bool refused;
  uint32_t redBootDataLength;  // after the restore, when not refused
};

std::function<std::string(const std::string &)> RedBootDataLength(const char *field, bool twice = false) {
  return [=](const std::string &manifest) { return Rechecked(WithDataLength(manifest, "RedBoot", field, twice)); };
}

// A recorded length of 0 for a copy holding data gives the data back, with
// a length of one write unit (a byte on the simulator).
const DamageCase kRedBootAtZero{"RedBootAtZero", RedBootDataLength("00000000"), false, 1};
const DamageCase kRedBootTwice{"RedBootTwiceTheSecondAtZero", RedBootDataLength("00000000", true), true, 0};
// A length past the copy in a manifest with its check line is one our own
// writer took from a chip's table that gave the partition more than it
// holds: the whole copy comes back.
const DamageCase kRedBootPastItsCopy{"RedBootPastItsCopy", RedBootDataLength("00050000"), false, 0x40000};
// A line changed and its check line left as it was.
const DamageCase kRedBootWrongLength{
    "RedBootWrongLengthUnchecked",
    [](const std::string &manifest) { return WithDataLength(manifest, "RedBoot", "00001000"); }, true, 0};
// Both builds read every field alike: 8 hexadecimal digits, no sign.
const DamageCase kRedBootNineDigits{"RedBootNineDigits", RedBootDataLength("10003a448"), true, 0};

const DamageCase kOnTheResumeOnly[] = {
    // Eight hexadecimal digits, the largest length: past the copy, so the
    // whole copy comes back.
    {"RedBootAllOnes", RedBootDataLength("ffffffff"), false, 0x40000},
    {"RedBootMinusOne", RedBootDataLength("-1"), true, 0},
    {"RedBootNegative", RedBootDataLength("-3a448"), true, 0},
    {"RedBootSignedEightCharacters", RedBootDataLength("-003a448"), true, 0},
    kRedBootNineDigits,
    {"CheckLineMissing", WithoutCheckLine, true, 0},
    // The form before the check line is read with the rules of the lines.
    {"EarlierForm", AsEarlierForm, false, 0x3A448},
    {"EarlierFormRedBootTwice",
     [](const std::string &manifest) { return AsEarlierForm(WithDataLength(manifest, "RedBoot", "00000000", true)); },
     true, 0},
    {"EarlierFormRedBootPastItsCopy",
     [](const std::string &manifest) { return AsEarlierForm(WithDataLength(manifest, "RedBoot", "00050000")); }, true,
     0},
};

// Where the damage meets a restore: in the update's own rollback, or in the
// run after a cut in that rollback (with the host build or the arm one
// under qemu).
enum class Route { kRollback, kResume, kResumeUnderQemu };

struct DamageRow {
  DamageCase damage;
  Route route;
};

std::string RowName(const DamageRow &row) {
  const char *route = row.route == Route::kRollback ? "InTheRollback"
                      : row.route == Route::kResume ? "InTheResume"
                                                    : "InTheResumeUnderQemu";
  return std::string(row.damage.name) + route;
}

void PrintTo(const DamageRow &row, std::ostream *out) { *out << RowName(row); }

std::vector<DamageRow> DamageRows() {
  std::vector<DamageRow> rows;
  for (const DamageCase &damage : {kRedBootAtZero, kRedBootTwice, kRedBootPastItsCopy, kRedBootWrongLength})
    for (Route route : {Route::kRollback, Route::kResume}) rows.push_back({damage, route});
  for (const DamageCase &damage : kOnTheResumeOnly) rows.push_back({damage, Route::kResume});
  rows.push_back({kRedBootNineDigits, Route::kResumeUnderQemu});
  return rows;
}

// The arm updater with the flash simulator, or null when ARM_UPDATER_SIM is
// not set.
const char *ArmUpdaterSim() {
  const char *arm = std::getenv("ARM_UPDATER_SIM");
  return arm != nullptr && *arm != '\0' ? arm : nullptr;
}

// The program of a run: the host build, or the arm one under qemu, which
// takes the host build's place in the root.
std::vector<std::string> Updater(approot::ApplianceRoot &root, const char *arm) {
  return arm != nullptr ? InstallArmUpdater(root, arm) : std::vector<std::string>{kUpdaterInRoot};
}

class DamagedManifest : public DamagedBackup, public testing::WithParamInterface<DamageRow> {};

TEST_P(DamagedManifest, IsRefusedBeforeAnythingIsTouchedOrGivesTheDataBack) {
  const DamageCase &param = GetParam().damage;
  Route route = GetParam().route;
  const char *arm = route == Route::kResumeUnderQemu ? ArmUpdaterSim() : nullptr;
  if (route == Route::kResumeUnderQemu && arm == nullptr) GTEST_SKIP() << "ARM_UPDATER_SIM is not set";
  RolledBack update = RolledBackUpdate();
  std::vector<uint32_t> restoredLengths = kOldDataLengths;
  restoredLengths[0] = param.redBootDataLength;

  if (route == Route::kRollback) {
    root_.writeFile(kDamagedManifest, param.damage(update.manifest));
    EXPECT_EQ(Run().result.exitStatus, 17);
    root_.remove(kDamagedManifest);
    if (!param.refused) return ExpectOldChip(restoredLengths);
    // The rollback refused the manifest: the chip is as the update left it.
    ExpectChipAsTheUpdateLeftIt();
  } else {
    ASSERT_NO_FATAL_FAILURE(CutAtTheFirstWriteBack(update.requests));
    root_.writeFile(kManifest, param.damage(root_.readFile(kManifest)));
  }
  std::vector<std::string> program = Updater(root_, arm);
  // The run that finds the interrupted update: it puts the chip back (and
  // updates and rolls back again), or refuses with 15 and touches nothing.
  std::vector<uint8_t> interrupted = chip_->image();
  size_t journalBefore = chip_->journal().size();
  approot::RunResult next = root_.run(program);
  if (!param.refused) {
    EXPECT_EQ(next.exitStatus, 17);
    return ExpectOldChip(restoredLengths);
  }
  EXPECT_EQ(next.exitStatus, 15);
  EXPECT_TRUE(chip_->image() == interrupted);
  EXPECT_TRUE(ChangesByDevice(journalBefore).empty());
  EXPECT_FALSE(JournalHas("0x40044D18"));
  EXPECT_TRUE(root_.exists(kFlashingMark));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedManifest, testing::ValuesIn(DamageRows()),
                         [](const auto &info) { return RowName(info.param); });

// A resume whose read of the chip's table fails (once) cannot tell whether
// the interrupted update re-partitioned the chip: it touches nothing and
// ends with 18, keeping the backup and its mark, so that a cut armed at one
// of the requests that would follow (the format, the partitioning, the
// first writes back) harms nothing; the next run puts the chip back.
class ResumeWithoutTheTable : public DamagedBackup, public testing::WithParamInterface<int> {};

TEST_P(ResumeWithoutTheTable, TouchesNothingAndLeavesTheBackupForTheNextRun) {
  RollbackRequests requests = RolledBackUpdate().requests;
  ASSERT_NO_FATAL_FAILURE(CutAtTheFirstWriteBack(requests));
  std::vector<uint8_t> interrupted = chip_->image();
  size_t journalBefore = chip_->journal().size();
  // A run reads the chip's table after as many requests as the first run did.
  uint64_t tableRead = chip_->operations() + requests.firstTableRead;
  chip_->failNth(flashsim::OpKind::Request, 0, chip_->operations(flashsim::OpKind::Request, 0) + 1);
  chip_->cutPowerAt(tableRead + GetParam());

  ChipRun run = Run();
  EXPECT_EQ(run.result.exitStatus, 18);
  EXPECT_EQ(run.entries.back(), "P:-18:");
  EXPECT_TRUE(chip_->image() == interrupted);
  EXPECT_TRUE(ChangesByDevice(journalBefore).empty());
  EXPECT_FALSE(JournalHas("0x40044D18"));
  EXPECT_FALSE(JournalHas("0x40044D19"));
  EXPECT_TRUE(root_.exists(kFlashingMark));

  chip_->restorePower();
  EXPECT_EQ(Run().result.exitStatus, 17);
  ExpectOldChip(kOldDataLengths);
}

INSTANTIATE_TEST_SUITE_P(CutAfterTheFailedRead, ResumeWithoutTheTable, testing::Range(2, 7),
                         [](const auto &info) { return "Request" + std::to_string(info.param); });

// A partition that holds data while the chip's table gives it a length of 0
// (here "vendor"), through an update that re-partitions the chip and is
// rolled back: the format leaves the partition without data, and the
// rollback gives the data back, with a length of one write unit.
TEST_F(SingleChip, TableLengthZeroOfAPartitionHoldingDataKeepsItsData) {
  chip_->setDataLength(4, 0);
  MakeConfigMigrationFail(root_);
  WriteImage("zImage", Image(65, 11));
  std::vector<uint8_t> before = chip_->image();
  ChipRun run = Run();
  EXPECT_EQ(run.result.exitStatus, 17);
  EXPECT_TRUE(JournalHas("0x40044D18"));
  EXPECT_TRUE(chip_->image() == before);
  EXPECT_EQ(Blocks(), kOldBlocks);
  std::vector<uint32_t> lengths = kOldDataLengths;
  lengths[4] = 1;
  EXPECT_THAT(DataLengths(), ElementsAreArray(lengths));
  EXPECT_FALSE(root_.exists(kWorkFolder));
}

// A chip whose table gives a partition a data length past its size, as a
// chip or driver that reports more than a partition holds would: the
// updater takes the size for it, in the plan, the backup's manifest and
// every restore alike. An update whose images fit ("zImage" of 60 blocks)
// then writes only "zImage", and its rollback puts back what its backup
// saved; a run after a cut in the middle of "zImage" puts the chip back
// too, also from a manifest of the form with the check line that recorded
// the table's length, as an updater that did not take the size wrote it.
struct PastTheSize {
  const char *name;
  int device;
  uint32_t tableLength;
};

const PastTheSize kZImageOneBytePast{"ZImageOneBytePast", 1, 0x100001};
const PastTheSize kZImageFourBlocksPast{"ZImageFourBlocksPast", 1, 0x110000};
const PastTheSize kRdGzOneBytePast{"RdGzOneBytePast", 2, 0x180001};
const PastTheSize kRedBootPast{"RedBootPast", 0, 0x50000};

struct TableRow {
  PastTheSize table;
  bool underQemu;
};

std::string RowName(const TableRow &row) { return std::string(row.table.name) + (row.underQemu ? "UnderQemu" : ""); }

void PrintTo(const TableRow &row, std::ostream *out) { *out << RowName(row); }

class TablePastTheSize : public DamagedBackup, public testing::WithParamInterface<TableRow> {};

TEST_P(TablePastTheSize, RolledBackUpdateGivesTheChipBack) {
  const PastTheSize &table = GetParam().table;
  const char *arm = GetParam().underQemu ? ArmUpdaterSim() : nullptr;
  if (GetParam().underQemu && arm == nullptr) GTEST_SKIP() << "ARM_UPDATER_SIM is not set";
  tableDataLengths_ = {{table.device, table.tableLength}};
  MakeConfigMigrationFail(root_);
  WriteImage("zImage", Image(60, 11));
  FreshChip();
  before_ = chip_->image();

  EXPECT_EQ(root_.run(Updater(root_, arm)).exitStatus, 17);
  // "zImage" comes back with its whole copy; a partition never written
  // keeps the length its table gave.
  std::vector<uint32_t> lengths = kOldDataLengths;
  lengths[table.device] = table.tableLength;
  lengths[1] = table.device == 1 ? layout_["zImage"].size : kOldDataLengths[1];
  ExpectOldChip(lengths);
  // No re-partitioning: the update and its rollback changed only "zImage".
  EXPECT_FALSE(JournalHas("0x40044D18"));
  std::map<int, int> changes = ChangesByDevice();
  EXPECT_EQ(changes.size(), 1u) << testing::PrintToString(changes);
  EXPECT_GT(changes[1], 0);
  char line[160];
  std::snprintf(line, sizeof line,
                "): partition %d [%s] has a data length of 0x%08X past its size of 0x%08X; its size is taken",
                table.device, layout_.partitions[table.device].name.c_str(), table.tableLength,
                layout_.partitions[table.device].size);
  EXPECT_THAT(root_.syslogMessages(), Contains(HasSubstr(line)));
}

INSTANTIATE_TEST_SUITE_P(Tables, TablePastTheSize,
                         testing::Values(TableRow{kZImageOneBytePast, false}, TableRow{kZImageFourBlocksPast, false},
                                         TableRow{kRdGzOneBytePast, false}, TableRow{kRedBootPast, false},
                                         TableRow{kZImageOneBytePast, true}),
                         [](const auto &info) { return RowName(info.param); });

struct CutRow {
  const char *name;
  bool manifestPastItsCopy;  // "zImage" recorded at 0x100001, with the check line
  bool underQemu;
};

void PrintTo(const CutRow &row, std::ostream *out) { *out << row.name; }

class CutWithTheTablePastTheSize : public DamagedBackup, public testing::WithParamInterface<CutRow> {};

TEST_P(CutWithTheTablePastTheSize, TheNextRunGivesTheChipBack) {
  const CutRow &row = GetParam();
  const char *arm = row.underQemu ? ArmUpdaterSim() : nullptr;
  if (row.underQemu && arm == nullptr) GTEST_SKIP() << "ARM_UPDATER_SIM is not set";
  tableDataLengths_ = {{kZImageOneBytePast.device, kZImageOneBytePast.tableLength}};
  uint64_t cut = RolledBackUpdate().inPlace.MidZImage();
  ASSERT_NE(cut, 0u);
  chip_->cutPowerAt(cut);
  ASSERT_EQ(Run().result.signal, 9);
  chip_->restorePower();
  ASSERT_TRUE(root_.exists(kFlashingMark));
  if (row.manifestPastItsCopy)
    root_.writeFile(kManifest, Rechecked(WithDataLength(root_.readFile(kManifest), "zImage", "00100001")));

  EXPECT_EQ(root_.run(Updater(root_, arm)).exitStatus, 17);
  std::vector<uint32_t> lengths = kOldDataLengths;
  lengths[1] = layout_["zImage"].size;
  ExpectOldChip(lengths);
  std::string taken =
      "): the record of the saved partitions gives [zImage] a data length of 0x00100001 past its "
      "copy of 0x00100000 bytes; the copy's length is taken";
  if (row.manifestPastItsCopy)
    EXPECT_THAT(root_.syslogMessages(), Contains(HasSubstr(taken)));
  else
    EXPECT_THAT(root_.syslogMessages(), Not(Contains(HasSubstr(taken))));
}

INSTANTIATE_TEST_SUITE_P(MidZImage, CutWithTheTablePastTheSize,
                         testing::Values(CutRow{"ManifestOfTheSize", false, false},
                                         CutRow{"ManifestPastItsCopy", true, false},
                                         CutRow{"ManifestPastItsCopyUnderQemu", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
