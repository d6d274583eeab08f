// A power cut at every flash request of one whole update as the main flow
// runs it (backup, balancing, writing with read-back, and the rollback that
// follows, since the configuration migration is made to fail);
// then the power comes back as a reboot leaves the chip, and the same update
// runs again, once as it is and once with a write failure injected. Whatever
// the first run left, the second must end with the old system restored and
// verified or the new one complete, never with a mix.
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "fis_steps.h"
#include "fis_update.h"
#include "flash_fixture.h"

namespace {

using flash_fixture::Layout;

using updater_fixture::kWorkFolder;

// One root for a share of the cuts: the chip and the files of the update
// are put back before each cut, and the body that runs in the root plays the
// whole row (the cut run, the power coming back, the second run), so that a
// row costs one start of the root's namespaces.
struct Update {
  approot::ApplianceRoot root;
  Layout layout = flash_fixture::StandardLayout();
  std::vector<uint8_t> before;
  std::vector<uint8_t> zImage = flashtest::Pattern(0x9800, 77);  // two blocks more than zImage has
  std::vector<uint8_t> newChip;

  Update() {
    updater_fixture::WriteAppliance(root);
    updater_fixture::MakeConfigMigrationFail(root);
    flash_fixture::WriteImage(root, "zImage", zImage);
    flash_fixture::WriteImage(root, "rd.bin", flashtest::Pattern(0x7000, 78));
    before = Reset().image();
    const Layout &l = layout;
    newChip = flash_fixture::ExpectedChip(
        l, before,
        {{"zImage", l["zImage"].offset, 0xA000, zImage},
         {"rd.gz", l["rd.gz"].offset + 0x2000, 0x8000, flashtest::Pattern(0x7000, 78)},
         {"AllLib.tgz", l["AllLib.tgz"].offset + 0x2000, 0xE000, flash_fixture::OldData(l, l["AllLib.tgz"])}});
  }

  // The old chip and no trace of an earlier run.
  flashsim::Chip Reset() {
    for (const char *path : {kWorkFolder, updater_fixture::kProgress, updater_fixture::kUpdateLog}) root.remove(path);
    return flash_fixture::InstallChip(root, layout);
  }

  const char *StateOf(const std::vector<uint8_t> &chip) const {
    return chip == before ? "old" : chip == newChip ? "new" : "mixed";
  }

  bool BackupComplete() const { return flash_fixture::BackupComplete(layout, before); }
};

// The update as the main flow runs it, in a child: "exit <result code>", or
// "signal 9" when the power failed under it.
std::string RunUpdateInChild() {
  pid_t child = fork();
  if (child == 0) {
    if (!fis_steps::EnterPatchFolder(false)) _exit(99);
    UpdateStage stage = UPDATE_STAGE_ANALYSIS;
    _exit(UPDTFisUpdate(&stage));
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
  return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                             : "exit " + std::to_string(WEXITSTATUS(status));
}

struct SecondRunCase {
  const char *name;
  bool writeFailure;  // every try at "rd.gz" in the second run fails
  int share;          // the cuts k with k % kShares == share
};

constexpr int kShares = 4;

// The whole table takes many minutes: make test runs one cut in sixteen,
// POWER_CUT_ALL=1 every cut. The step within one share of the cuts:
uint64_t CutStride() {
  const char *all = std::getenv("POWER_CUT_ALL");
  return all != nullptr && std::string(all) == "1" ? kShares : 16 * kShares;
}

void PrintTo(const SecondRunCase &param, std::ostream *out) { *out << param.name << param.share; }

class PowerCut : public testing::TestWithParam<SecondRunCase> {};

TEST_P(PowerCut, TheSameUpdateRunAgainNeverLeavesAMixedChip) {
  const SecondRunCase &c = GetParam();
  Update update;
  uint64_t requests = 0;
  ASSERT_EQ(flashtest::Probe(update.root, [] { return RunUpdateInChild(); }), "exit 17");
  {
    flashsim::Chip chip(flashtest::SimulatorFolder(update.root));
    ASSERT_STREQ(update.StateOf(chip.image()), "old");
    requests = chip.operations();
  }
  std::map<std::string, int> firstRun, secondRun;
  for (uint64_t cut = 1 + c.share; cut <= requests; cut += CutStride()) {
    update.Reset().cutPowerAt(cut);
    std::string row = flashtest::Probe(update.root, [&] {
      std::string first = RunUpdateInChild();
      flashsim::Chip chip(flashsim::kFolder);
      std::string cutState = std::string(update.StateOf(chip.image())) +
                             (update.BackupComplete() ? ", backup complete" : ", no complete backup");
      flash_fixture::PowerOnAgain(chip, update.layout);
      if (c.writeFailure) {
        // rd.gz takes two writes a try; the restore of an interrupted run
        // writes it at most once before. Failing every second write from
        // here fails all three tries either way.
        uint32_t done = chip.operations(flashsim::OpKind::Write, 2);
        for (uint32_t nth : {done + 2, done + 4, done + 6}) chip.failNth(flashsim::OpKind::Write, 2, nth);
      }
      std::string second = RunUpdateInChild();
      return first + "|" + cutState + "|" + second + ", " + update.StateOf(chip.image()) +
             (access(kWorkFolder, F_OK) == 0 ? ", work folder kept" : "");
    });
    size_t bar = row.find('|'), secondBar = row.find('|', bar + 1);
    ASSERT_NE(secondBar, std::string::npos) << row;
    EXPECT_EQ(row.substr(0, bar), "signal 9") << "cut " << cut;
    ++firstRun[row.substr(bar + 1, secondBar - bar - 1)];
    std::string second = row.substr(secondBar + 1);
    ++secondRun[second];
    EXPECT_THAT(second, testing::EndsWith(", old")) << "cut at request " << cut;
  }
  std::cout << c.name << ", cuts " << 1 + c.share << " + " << CutStride() << "k of " << requests << "; after the cut:";
  for (const auto &[kind, count] : firstRun) std::cout << " " << kind << " " << count << ";";
  std::cout << " after the second run:";
  for (const auto &[kind, count] : secondRun) std::cout << " " << kind << " " << count << ";";
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(SecondRuns, PowerCut,
                         testing::Values(SecondRunCase{"AsItIs", false, 0}, SecondRunCase{"AsItIs", false, 1},
                                         SecondRunCase{"AsItIs", false, 2}, SecondRunCase{"AsItIs", false, 3},
                                         SecondRunCase{"WithAWriteFailure", true, 0},
                                         SecondRunCase{"WithAWriteFailure", true, 1},
                                         SecondRunCase{"WithAWriteFailure", true, 2},
                                         SecondRunCase{"WithAWriteFailure", true, 3}),
                         [](const auto &info) { return std::string(info.param.name) + std::to_string(info.param.share); });

}  // namespace
