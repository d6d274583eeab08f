// A power cut at every flash request of one whole update, run by the real
// updater as the appliance starts it (analysis, pre-flash migration, backup,
// balancing, writing with read-back, configuration migration), once as a
// normal update and once with the configuration migration made to fail, so
// that its rollback is cut too.
// Right after the cut the chip must be the old system, the complete new one,
// or a mix with a complete saved copy of every old partition beside it.
// Then the power comes back as a reboot leaves the chip and the same update
// runs again, once as it is and once with a write failure injected: it must
// end with the new system complete, or the old one restored and verified,
// never with a mix.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

namespace {

using flash_fixture::Layout;
using updater_fixture::kWorkFolder;

// One root for a share of the cuts: the appliance's files and the chip are
// put back before each cut, and the body that runs in the root plays the
// whole row (the cut run, the power coming back, the second run), so that a
// row costs one start of the root's namespaces.
struct Update {
  approot::ApplianceRoot root;
  std::optional<updater_fixture::RootSnapshot> snapshot;
  Layout layout = flash_fixture::StandardLayout();
  std::vector<uint8_t> before;
  std::vector<uint8_t> zImage = flashtest::Pattern(0x9800, 77);  // two blocks more than zImage has
  std::vector<uint8_t> newChip;

  explicit Update(bool migrationFails) {
    updater_fixture::WriteAppliance(root);
    if (migrationFails) updater_fixture::MakeConfigMigrationFail(root);
    updater_fixture::InstallUpdater(root, UPDATER_PROGRAM);
    flash_fixture::WriteImage(root, "zImage", zImage);
    flash_fixture::WriteImage(root, "rd.bin", flashtest::Pattern(0x7000, 78));
    snapshot.emplace(root);
    before = Reset().image();
    const Layout &l = layout;
    newChip = flash_fixture::ExpectedChip(
        l, before,
        {{"zImage", l["zImage"].offset, 0xA000, zImage},
         {"rd.gz", l["rd.gz"].offset + 0x2000, 0x8000, flashtest::Pattern(0x7000, 78)},
         {"AllLib.tgz", l["AllLib.tgz"].offset + 0x2000, 0xE000, flash_fixture::OldData(l, l["AllLib.tgz"])}});
  }
  // The appliance as it was before any run, and the old chip.
  flashsim::Chip Reset() {
    if (!snapshot->Restore()) ADD_FAILURE() << "the appliance's files were not put back";
    return flash_fixture::InstallChip(root, layout);
  }

  const char *StateOf(const std::vector<uint8_t> &chip) const {
    return chip == before ? "old" : chip == newChip ? "new" : "mixed";
  }

  bool BackupComplete() const { return flash_fixture::BackupComplete(layout, before); }
};

struct CutCase {
  const char *name;
  bool migrationFails;  // the update ends in its rollback
  bool writeFailure;    // every try at "rd.gz" in the second run fails
  const char *secondRunStatus;
  int share;  // the cuts k with k % kShares == share
};

// How the second run must leave the chip. A failed one leaves the last
// whole system: the saved one when an interrupted update left its backup
// (put back first), else the one it found. A cut at the very last request
// (the driver's buffer released) finds the update complete, its work folder
// gone: the chip is new.
std::string SecondRunEnd(const CutCase &c, const std::string &cutState) {
  if (std::string(c.secondRunStatus) == "exit 0") return "exit 0, new";
  return std::string(c.secondRunStatus) + (cutState == "new, no complete backup" ? ", new" : ", old");
}

constexpr int kShares = 4;

// The whole table takes many minutes: make test runs one cut in sixteen,
// POWER_CUT_ALL=1 every cut. The step within one share of the cuts:
uint64_t CutStride() { return power_cut::EveryCut() ? kShares : 16 * kShares; }

std::string CaseName(const CutCase &c) { return std::string(c.name) + std::to_string(c.share); }

void PrintTo(const CutCase &param, std::ostream *out) { *out << CaseName(param); }

class PowerCut : public testing::TestWithParam<CutCase> {};

TEST_P(PowerCut, NeverLeavesAMixedChipWithoutABackupNorAfterTheNextRun) {
  const CutCase &c = GetParam();
  Update update(c.migrationFails);
  uint64_t requests = 0;
  ASSERT_EQ(flashtest::Probe(update.root, [] { return power_cut::RunUpdater(); }),
            c.migrationFails ? "exit 17" : "exit 0");
  {
    flashsim::Chip chip(flashtest::SimulatorFolder(update.root));
    ASSERT_STREQ(update.StateOf(chip.image()), c.migrationFails ? "old" : "new");
    requests = chip.operations();
  }
  std::map<std::string, int> firstRun, secondRun;
  for (uint64_t cut = 1 + c.share; cut <= requests; cut += CutStride()) {
    update.Reset().cutPowerAt(cut);
    std::string row = flashtest::Probe(update.root, [&] {
      std::string first = power_cut::RunUpdater();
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
      std::string second = power_cut::RunUpdater();
      return first + "|" + cutState + "|" + second + ", " + update.StateOf(chip.image()) +
             (access(kWorkFolder, F_OK) == 0 ? ", work folder kept" : "");
    });
    size_t bar = row.find('|'), secondBar = row.find('|', bar + 1);
    ASSERT_NE(secondBar, std::string::npos) << row;
    EXPECT_EQ(row.substr(0, bar), "signal 9") << "cut " << cut;
    std::string cutState = row.substr(bar + 1, secondBar - bar - 1);
    ++firstRun[cutState];
    EXPECT_NE(cutState, "mixed, no complete backup") << "cut at request " << cut;
    std::string second = row.substr(secondBar + 1);
    ++secondRun[second];
    EXPECT_EQ(second, SecondRunEnd(c, cutState)) << "cut at request " << cut;
  }
  std::cout << CaseName(c) << ", cuts " << 1 + c.share << " + " << CutStride() << "k of " << requests
            << "; after the cut:";
  for (const auto &[kind, count] : firstRun) std::cout << " " << kind << " " << count << ";";
  std::cout << " after the second run:";
  for (const auto &[kind, count] : secondRun) std::cout << " " << kind << " " << count << ";";
  std::cout << "\n";
}

std::vector<CutCase> AllCases() {
  const CutCase kinds[] = {{"Update", false, false, "exit 0", 0},
                           {"UpdateWithAWriteFailure", false, true, "exit 20", 0},
                           {"RolledBack", true, false, "exit 17", 0},
                           {"RolledBackWithAWriteFailure", true, true, "exit 20", 0}};
  std::vector<CutCase> cases;
  for (const CutCase &kind : kinds)
    for (int share = 0; share < kShares; ++share) {
      cases.push_back(kind);
      cases.back().share = share;
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SecondRuns, PowerCut, testing::ValuesIn(AllCases()),
                         [](const auto &info) { return CaseName(info.param); });

}  // namespace
