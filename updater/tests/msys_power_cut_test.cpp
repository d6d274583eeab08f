// A power cut during a re-partitioning update of a single "MSys" chip, run
// by the real updater: wherever the power fails, the chip is either still
// the old one, or the work folder holds a complete saved copy of every old
// partition to put it back from. A chip with old and new data mixed and no
// complete backup beside it must never happen.
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "flash_fixture.h"

namespace {

using flash_fixture::Layout;
using updater_fixture::kWorkFolder;

struct Update {
  approot::ApplianceRoot root;
  Layout layout = flash_fixture::SingleChipLayout();
  std::vector<uint8_t> before;

  Update() {
    updater_fixture::WriteAppliance(root);
    updater_fixture::MakeConfigMigrationFail(root);
    updater_fixture::InstallUpdater(root, UPDATER_PROGRAM);
    // "zImage" outgrows its 64 blocks: the chip is re-partitioned.
    flash_fixture::WriteImage(root, "zImage", flashtest::Pattern(70 * 0x4000 - 100, 77));
    before = Reset().image();
  }
  flashsim::Chip Reset() {
    for (const char *path : {kWorkFolder, updater_fixture::kProgress, updater_fixture::kUpdateLog}) root.remove(path);
    return flash_fixture::InstallSingleChip(root, layout);
  }
  bool BackupComplete() const { return flash_fixture::BackupComplete(layout, before); }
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

TEST(SingleChipPowerCut, NeverLeavesAMixedChipWithoutACompleteBackup) {
  Update update;
  std::vector<std::string> journal;
  // The configuration migration is made to fail: the update ends in its
  // rollback, which re-partitions the chip back and writes every partition.
  ASSERT_EQ(flashtest::Probe(update.root, [] { return RunUpdater(); }), "exit 17");
  {
    flashsim::Chip chip(flashtest::SimulatorFolder(update.root));
    ASSERT_TRUE(chip.image() == update.before);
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
      bool old = chip.image() == update.before;
      for (const flash_fixture::Partition &partition : update.layout.partitions)
        old = old && chip.window(partition.device)->size == partition.size;
      return run + "|" + (old ? "old" : "changed") +
             (update.BackupComplete() ? ", backup complete" : ", no complete backup");
    });
    size_t bar = row.find('|');
    ASSERT_NE(bar, std::string::npos) << row;
    EXPECT_EQ(row.substr(0, bar), "signal 9") << "cut " << cut;
    std::string state = row.substr(bar + 1);
    ++states[state];
    EXPECT_NE(state, "changed, no complete backup") << "cut at request " << cut;
  }
  std::cout << "cuts " << cuts.size() << " of " << journal.size() << " requests:";
  for (const auto &[state, count] : states) std::cout << " " << state << " " << count << ";";
  std::cout << "\n";
}

}  // namespace
