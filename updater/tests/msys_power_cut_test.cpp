// A power cut during an update of a single "MSys" chip, run by the real
// updater, once as a normal update and once with the configuration
// migration made to fail, so that its rollback is cut too: an update that
// re-partitions the chip (its rollback re-partitions it back), and one
// whose images all fit (its rollback writes back in place only the
// partition the update wrote).
// Right after the cut the chip is the old one, the complete new one, or
// mixed with a complete saved copy of every old partition beside it, and
// every partition the update never writes is whole. Then the power comes
// back and the same update runs again: it must end with the new chip and 0,
// or the old chip and the update's own code, never mixed and never with the
// work folder kept. A second table cuts that second run while it puts the
// interrupted update back, and runs the update a third time, with the same
// verdict.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "flash_fixture.h"
#include "power_cut.h"
#include "root_snapshot.h"
#include "single_chip_journal.h"

namespace {

using flash_fixture::Layout;
using single_chip_journal::InPlaceRun;
using single_chip_journal::RequestOf;
using updater_fixture::kWorkFolder;

// A new "zImage" of 70 blocks outgrows its 64: the chip is re-partitioned;
// one of 60 fits.
constexpr uint32_t kOutgrowingZImage = 70;
constexpr uint32_t kFittingZImage = 60;

// The bytes of a chip, and the windows of its eight partitions and their
// data lengths (what the next update's plan reads).
struct ChipContent {
  std::vector<uint8_t> image;
  std::vector<std::optional<flashsim::Window>> windows;
  std::vector<uint32_t> dataLengths;

  ChipContent(const flashsim::Chip &chip, const Layout &layout) : image(chip.image()) {
    for (const flash_fixture::Partition &partition : layout.partitions) {
      windows.push_back(chip.window(partition.device));
      dataLengths.push_back(chip.dataLength(partition.device));
    }
  }
  bool operator==(const ChipContent &) const = default;
};

// One root for all the cuts of a table: the appliance's files and the chip
// are put back before each row, and the body that runs in the root plays
// the whole row (the cut runs, the power coming back, the last run).
struct Update {
  approot::ApplianceRoot root;
  std::optional<updater_fixture::RootSnapshot> snapshot;
  Layout layout = flash_fixture::SingleChipLayout();
  std::vector<std::string> program = {updater_fixture::kUpdaterInRoot};
  std::optional<ChipContent> before, after;  // the old chip, and the one a normal update leaves

  // updater: the program to install (the host build, or the arm one with
  // the flash simulator, run under qemu); the new "zImage" has zImageBlocks
  // blocks (more than 64 outgrow its partition: the chip is re-partitioned).
  Update(const std::string &updater, bool underQemu, uint32_t zImageBlocks) {
    updater_fixture::WriteAppliance(root);
    if (underQemu)
      program = updater_fixture::InstallArmUpdater(root, updater);
    else
      updater_fixture::InstallUpdater(root, updater);
    flash_fixture::WriteImage(root, "zImage", flashtest::Pattern(zImageBlocks * 0x4000 - 100, 77));
    snapshot.emplace(root);
    before.emplace(Reset(), layout);
  }
  flashsim::Chip Reset() {
    if (!snapshot->Restore()) ADD_FAILURE() << "the appliance's files were not put back";
    return flash_fixture::InstallSingleChip(root, layout);
  }
  // From now on, every update ends in its rollback.
  void MakeConfigMigrationFail() {
    updater_fixture::MakeConfigMigrationFail(root);
    snapshot.reset();
    snapshot.emplace(root);
  }
  const char *StateOf(const flashsim::Chip &chip) const {
    ChipContent now(chip, layout);
    return now == *before ? "old" : now == *after ? "new" : "mixed";
  }
  bool BackupComplete() const { return flash_fixture::BackupComplete(layout, before->image); }
  // The devices among devices whose window, bytes or data length differ
  // from the old chip's, as " mtd<device>" each.
  std::string NotWhole(const flashsim::Chip &chip, const std::vector<int> &devices) const {
    std::string broken;
    for (int device : devices) {
      const flash_fixture::Partition &old = layout.partitions[device];
      std::optional<flashsim::Window> window = chip.window(device);
      auto first = before->image.begin() + old.offset;
      if (!window || window->start != old.offset || window->size != old.size ||
          chip.dataLength(device) != before->dataLengths[device] ||
          chip.deviceBytes(device) != std::vector<uint8_t>(first, first + old.size))
        broken += " mtd" + std::to_string(device);
    }
    return broken;
  }
  // An uncut run from the chip as Reset leaves it: its exit and the chip's journal.
  std::string RunWhole(std::vector<std::string> *journal) {
    Reset();
    std::string run = flashtest::Probe(root, [&] { return power_cut::RunUpdater(program); });
    if (journal != nullptr) *journal = flashsim::Chip(flashtest::SimulatorFolder(root)).journal();
    return run;
  }
};

bool IsTableRequest(const std::string &line) { return line.find(" ioctl mtd0 0x") != std::string::npos; }

// The first cut (every request; in make test every request on the chip's
// table and five of the others, spread over the run).
std::vector<uint64_t> FirstCuts(const std::vector<std::string> &journal) {
  std::vector<uint64_t> table, others;
  for (const std::string &line : journal)
    if (uint64_t request = RequestOf(line)) (IsTableRequest(line) ? table : others).push_back(request);
  std::vector<uint64_t> cuts = table;
  size_t stride = power_cut::EveryCut() ? 1 : std::max<size_t>(1, others.size() / 5);
  for (size_t i = stride / 2; i < others.size(); i += stride) cuts.push_back(others[i]);
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

// Under qemu a few rows of the re-partitioning update: the cut at the
// partition request, and at the last write of "AllLib.tgz" (its partition
// shrank and moved).
std::vector<uint64_t> PartitionAndLastAllLibWrite(const std::vector<std::string> &journal) {
  uint64_t partition = 0, allLib = 0;
  for (const std::string &line : journal) {
    if (line.find(" ioctl mtd0 0x40044D19") != std::string::npos && partition == 0) partition = RequestOf(line);
    if (line.find(" write mtd3 ") != std::string::npos) allLib = RequestOf(line);
  }
  return {partition, allLib};
}

const std::vector<int> kBesideZImage = {0, 2, 3, 4, 5, 6, 7};

// The cut at the first write, mid-"zImage", and in the rollback (when there
// is one) at every request (in make test, at twelve spread over it, its
// first and its last among them).
std::vector<uint64_t> InPlaceCuts(const std::vector<std::string> &journal) {
  InPlaceRun run(journal);
  if (run.zImageWrites.empty()) return {};
  std::vector<uint64_t> cuts = {run.zImageWrites.front(), run.MidZImage()};
  size_t stride = power_cut::EveryCut() ? 1 : std::max<size_t>(1, run.rollback.size() / 11);
  for (size_t i = 0; i < run.rollback.size(); i += stride) cuts.push_back(run.rollback[i]);
  if (!run.rollback.empty() && cuts.back() != run.rollback.back()) cuts.push_back(run.rollback.back());
  return cuts;
}

// Under qemu: mid-"zImage", and mid-rollback when there is one.
std::vector<uint64_t> MidZImageAndMidRollback(const std::vector<std::string> &journal) {
  InPlaceRun run(journal);
  std::vector<uint64_t> cuts = {run.MidZImage()};
  if (!run.rollback.empty()) cuts.push_back(run.MidRollback());
  return cuts;
}

// The requests of a run that puts an interrupted update back: from its
// format to the last read-back before it reads the chip's table anew.
std::vector<uint64_t> RestoreRequests(const std::vector<std::string> &journal, uint64_t after) {
  std::vector<uint64_t> requests;
  for (const std::string &line : journal) {
    uint64_t request = RequestOf(line);
    if (request <= after) continue;
    if (requests.empty() && line.find(" ioctl mtd0 0x40044D18") == std::string::npos) continue;
    if (!requests.empty() && line.find(" ioctl mtd0 0x80044D1A") != std::string::npos) break;
    requests.push_back(request);
  }
  return requests;
}

// One row: the power fails at each cut in turn (coming back as the chip
// left it after each), then the update runs once more uncut. "<state
// after the first cut>|<last run's exit>, <chip>[, work folder kept]|<the
// devices of keepWhole not whole after a cut>", or the run that was not cut
// when it should have been.
std::string PlayRow(Update &update, const std::vector<uint64_t> &cuts, const std::vector<int> &keepWhole) {
  update.Reset();
  return flashtest::Probe(update.root, [&] {
    flashsim::Chip chip(flashsim::kFolder);
    std::string cutState, broken;
    for (uint64_t cut : cuts) {
      chip.cutPowerAt(cut);
      std::string run = power_cut::RunUpdater(update.program);
      if (run != "signal 9") return "not cut at " + std::to_string(cut) + ": " + run;
      if (cutState.empty())
        cutState = std::string(update.StateOf(chip)) +
                   (update.BackupComplete() ? ", backup complete" : ", no complete backup");
      std::string notWhole = update.NotWhole(chip, keepWhole);
      if (!notWhole.empty()) broken += " cut at " + std::to_string(cut) + ":" + notWhole + ";";
      chip.restorePower();
    }
    std::string last = power_cut::RunUpdater(update.program);
    return cutState + "|" + last + ", " + update.StateOf(chip) +
           (access(kWorkFolder, F_OK) == 0 ? ", work folder kept" : "") + "|" + broken;
  });
}

struct CutCase {
  const char *name;
  bool migrationFails;
  bool underQemu;  // the arm updater with the flash simulator
  uint32_t zImageBlocks;
  std::vector<uint64_t> (*cuts)(const std::vector<std::string> &journal);  // the first cut of each row
  std::vector<int> keepWhole;                                              // the devices the update never writes
};

void PrintTo(const CutCase &param, std::ostream *out) { *out << param.name; }

class SingleChipPowerCut : public testing::TestWithParam<CutCase> {
 protected:
  // The update of the row's kind in update_, checked uncut; its journal.
  // false when its program is not there.
  bool Prepare(std::vector<std::string> *journal) {
    const CutCase &c = GetParam();
    const char *program = c.underQemu ? std::getenv("ARM_UPDATER_SIM") : UPDATER_PROGRAM;
    if (program == nullptr || *program == '\0') return false;
    update_.emplace(program, c.underQemu, c.zImageBlocks);
    EXPECT_EQ(update_->RunWhole(nullptr), "exit 0");
    update_->after.emplace(flashsim::Chip(flashtest::SimulatorFolder(update_->root)), update_->layout);
    EXPECT_FALSE(update_->after == update_->before);
    if (c.migrationFails) update_->MakeConfigMigrationFail();
    EXPECT_EQ(update_->RunWhole(journal), c.migrationFails ? "exit 17" : "exit 0");
    return true;
  }
  std::string Verdict() const { return GetParam().migrationFails ? "exit 17, old" : "exit 0, new"; }

  std::optional<Update> update_;
};

// The rows of one table: after each, the last run must end with the
// update's own verdict; right after the first cut, the chip is never mixed
// without a complete backup beside it; no cut leaves a device of keepWhole
// other than whole.
void CheckRows(Update &update, const std::vector<std::vector<uint64_t>> &rows, const std::string &verdict,
               const std::vector<int> &keepWhole, const std::string &title) {
  std::map<std::string, int> cutStates, lastRuns;
  for (const std::vector<uint64_t> &cuts : rows) {
    std::string row = PlayRow(update, cuts, keepWhole);
    size_t bar = row.find('|'), secondBar = row.find('|', bar + 1);
    ASSERT_NE(secondBar, std::string::npos) << row;
    std::string cutState = row.substr(0, bar), last = row.substr(bar + 1, secondBar - bar - 1);
    ++cutStates[cutState];
    ++lastRuns[last];
    EXPECT_NE(cutState, "mixed, no complete backup") << "cut at request " << cuts.front();
    EXPECT_EQ(last, verdict) << "cuts at requests " << testing::PrintToString(cuts);
    EXPECT_EQ(row.substr(secondBar + 1), "") << "partitions the update never writes, after the cuts";
  }
  std::cout << title << ", " << rows.size() << " rows; after the first cut:";
  for (const auto &[state, count] : cutStates) std::cout << " " << state << " " << count << ";";
  std::cout << " after the last run:";
  for (const auto &[state, count] : lastRuns) std::cout << " " << state << " " << count << ";";
  std::cout << "\n";
}

TEST_P(SingleChipPowerCut, TheNextRunEndsNewOrOld) {
  std::vector<std::string> journal;
  if (!Prepare(&journal)) GTEST_SKIP() << "ARM_UPDATER_SIM is not set";
  std::vector<uint64_t> cuts = GetParam().cuts(journal);
  ASSERT_FALSE(cuts.empty());
  ASSERT_THAT(cuts, testing::Not(testing::Contains(0u)));
  std::vector<std::vector<uint64_t>> rows;
  for (uint64_t cut : cuts) rows.push_back({cut});
  CheckRows(*update_, rows, Verdict(), GetParam().keepWhole,
            std::string(GetParam().name) + ", cuts of " + std::to_string(journal.size()) + " requests");
}

// The second run cut while it puts back what a cut at the last write of
// "AllLib.tgz" left (in the update, or in its rollback), at every request
// of that restore (six of them, spread over it, in make test).
TEST_P(SingleChipPowerCut, ACutDuringTheRestoreLeavesItForTheNextRun) {
  if (GetParam().underQemu || GetParam().zImageBlocks != kOutgrowingZImage)
    GTEST_SKIP() << "the re-partitioning update on the host build plays this table";
  std::vector<std::string> journal;
  ASSERT_TRUE(Prepare(&journal));
  uint64_t first = 0;
  for (const std::string &line : journal)
    if (line.find(" write mtd3 ") != std::string::npos) first = RequestOf(line);
  ASSERT_NE(first, 0u);
  // The second run, uncut, for the requests of its restore.
  std::string second = PlayRow(*update_, {first}, {});
  ASSERT_EQ(second.substr(second.find('|') + 1), Verdict() + "|");
  std::vector<uint64_t> restore =
      RestoreRequests(flashsim::Chip(flashtest::SimulatorFolder(update_->root)).journal(), first);
  ASSERT_FALSE(restore.empty());
  std::vector<std::vector<uint64_t>> rows;
  size_t stride = power_cut::EveryCut() ? 1 : std::max<size_t>(1, restore.size() / 6);
  for (size_t i = 0; i < restore.size(); i += stride) rows.push_back({first, restore[i]});
  CheckRows(*update_, rows, Verdict(), {},
            std::string(GetParam().name) + ", restore cut after a cut at request " + std::to_string(first) + ", " +
                std::to_string(restore.size()) + " requests");
}

// An update that did not re-partition, cut in the middle of "zImage": the
// run after it puts the chip back in place, so that a second cut at any of
// its first requests leaves every partition but "zImage" whole, the boot
// loader, its configuration and the directory among them.
TEST_P(SingleChipPowerCut, ACutEarlyInAnInPlaceRestoreKeepsTheOtherPartitionsWhole) {
  if (GetParam().underQemu || GetParam().zImageBlocks != kFittingZImage || GetParam().migrationFails)
    GTEST_SKIP() << "the normal in-place update on the host build plays this table";
  std::vector<std::string> journal;
  ASSERT_TRUE(Prepare(&journal));
  uint64_t first = InPlaceRun(journal).MidZImage();
  ASSERT_NE(first, 0u);
  std::string second = PlayRow(*update_, {first}, kBesideZImage);
  EXPECT_EQ(second.substr(second.find('|') + 1), Verdict() + "|");
  // The second run's first requests once it knows the chip is a single one.
  std::vector<uint64_t> early;
  bool flashKindKnown = false;
  for (const std::string &line : flashsim::Chip(flashtest::SimulatorFolder(update_->root)).journal()) {
    uint64_t request = RequestOf(line);
    if (request <= first) continue;
    if (flashKindKnown && early.size() < 4) early.push_back(request);
    flashKindKnown = flashKindKnown || line.find(" syscall 401") != std::string::npos;
  }
  ASSERT_EQ(early.size(), 4u);
  std::vector<std::vector<uint64_t>> rows;
  for (uint64_t cut : early) rows.push_back({first, cut});
  CheckRows(*update_, rows, Verdict(), kBesideZImage,
            std::string(GetParam().name) + ", the restore's first requests cut after a cut at request " +
                std::to_string(first));
}

INSTANTIATE_TEST_SUITE_P(
    Updates, SingleChipPowerCut,
    testing::Values(CutCase{"Normal", false, false, kOutgrowingZImage, FirstCuts, {}},
                    CutCase{"RolledBack", true, false, kOutgrowingZImage, FirstCuts, {}},
                    CutCase{"NormalUnderQemu", false, true, kOutgrowingZImage, PartitionAndLastAllLibWrite, {}},
                    CutCase{"InPlace", false, false, kFittingZImage, InPlaceCuts, kBesideZImage},
                    CutCase{"InPlaceRolledBack", true, false, kFittingZImage, InPlaceCuts, kBesideZImage},
                    CutCase{"InPlaceRolledBackUnderQemu", true, true, kFittingZImage, MidZImageAndMidRollback,
                            kBesideZImage}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
