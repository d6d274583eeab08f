// A power cut during a re-partitioning update of a single "MSys" chip, run
// by the real updater, once as a normal update and once with the
// configuration migration made to fail, so that its rollback (which
// re-partitions the chip back and writes every partition) is cut too.
// Wherever the power fails, the chip is the old one, the complete new one,
// or the work folder holds a complete saved copy of every old partition to
// put it back from. A chip with old and new data mixed and no complete
// backup beside it must never happen.
#include <sys/wait.h>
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
#include "root_snapshot.h"

namespace {

using flash_fixture::Layout;

// The bytes of a chip and the windows of its eight partitions.
struct ChipContent {
  std::vector<uint8_t> image;
  std::vector<std::optional<flashsim::Window>> windows;

  ChipContent(const flashsim::Chip &chip, const Layout &layout) : image(chip.image()) {
    for (const flash_fixture::Partition &partition : layout.partitions)
      windows.push_back(chip.window(partition.device));
  }
  bool operator==(const ChipContent &) const = default;
};

struct Update {
  approot::ApplianceRoot root;
  std::optional<updater_fixture::RootSnapshot> snapshot;
  Layout layout = flash_fixture::SingleChipLayout();
  std::optional<ChipContent> before, after;  // the old chip, and the one a normal update leaves

  Update() {
    updater_fixture::WriteAppliance(root);
    updater_fixture::InstallUpdater(root, UPDATER_PROGRAM);
    // "zImage" outgrows its 64 blocks: the chip is re-partitioned.
    flash_fixture::WriteImage(root, "zImage", flashtest::Pattern(70 * 0x4000 - 100, 77));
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
};

// The updater started as the appliance starts it: "exit <status>" or
// "signal 9" when the power failed under it.
std::string RunUpdater() {
  pid_t child = fork();
  if (child == 0) {
    execl(updater_fixture::kUpdaterInRoot, updater_fixture::kUpdaterInRoot, static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
  return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                             : "exit " + std::to_string(WEXITSTATUS(status));
}

// POWER_CUT_ALL=1 cuts at every request. make test cuts at every request of
// the chip's table (reading it, format, partition) and at five of the
// others, spread over the run.
std::vector<uint64_t> CutsFrom(const std::vector<std::string> &journal) {
  const char *all = std::getenv("POWER_CUT_ALL");
  bool everywhere = all != nullptr && std::string(all) == "1";
  std::vector<uint64_t> table, others;
  for (const std::string &line : journal) {
    uint64_t request = std::strtoull(line.c_str(), nullptr, 10);
    if (request == 0) continue;
    (line.find(" ioctl mtd0 0x") != std::string::npos ? table : others).push_back(request);
  }
  std::vector<uint64_t> cuts = table;
  size_t stride = everywhere ? 1 : std::max<size_t>(1, others.size() / 5);
  for (size_t i = stride / 2; i < others.size(); i += stride) cuts.push_back(others[i]);
  return cuts;
}

struct CutCase {
  const char *name;
  bool migrationFails;
};

void PrintTo(const CutCase &param, std::ostream *out) { *out << param.name; }

class SingleChipPowerCut : public testing::TestWithParam<CutCase> {};

TEST_P(SingleChipPowerCut, NeverLeavesAMixedChipWithoutACompleteBackup) {
  const CutCase &c = GetParam();
  Update update;
  ASSERT_EQ(flashtest::Probe(update.root, [] { return RunUpdater(); }), "exit 0");
  update.after.emplace(flashsim::Chip(flashtest::SimulatorFolder(update.root)), update.layout);
  ASSERT_FALSE(update.after == update.before);
  if (c.migrationFails) {
    update.MakeConfigMigrationFail();
    update.Reset();
    ASSERT_EQ(flashtest::Probe(update.root, [] { return RunUpdater(); }), "exit 17");
  }
  std::vector<std::string> journal;
  {
    flashsim::Chip chip(flashtest::SimulatorFolder(update.root));
    ASSERT_STREQ(update.StateOf(chip), c.migrationFails ? "old" : "new");
    journal = chip.journal();
  }
  std::vector<uint64_t> cuts = CutsFrom(journal);
  ASSERT_FALSE(cuts.empty());
  std::map<std::string, int> states;
  for (uint64_t cut : cuts) {
    update.Reset().cutPowerAt(cut);
    std::string row = flashtest::Probe(update.root, [&] {
      std::string run = RunUpdater();
      flashsim::Chip chip(flashsim::kFolder);
      return run + "|" + update.StateOf(chip) +
             (update.BackupComplete() ? ", backup complete" : ", no complete backup");
    });
    size_t bar = row.find('|');
    ASSERT_NE(bar, std::string::npos) << row;
    EXPECT_EQ(row.substr(0, bar), "signal 9") << "cut " << cut;
    std::string state = row.substr(bar + 1);
    ++states[state];
    EXPECT_NE(state, "mixed, no complete backup") << "cut at request " << cut;
  }
  std::cout << c.name << ", cuts " << cuts.size() << " of " << journal.size() << " requests:";
  for (const auto &[state, count] : states) std::cout << " " << state << " " << count << ";";
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Updates, SingleChipPowerCut,
                         testing::Values(CutCase{"Normal", false}, CutCase{"RolledBack", true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
