// A power cut at every flash request of one full update (backup, balancing,
// writing with read-back): whatever the chip holds afterwards must be the
// old system, the complete new one, or a mix with a complete saved copy of
// every old partition beside it, so that nothing is lost.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "fis_steps.h"
#include "flash_fixture.h"

namespace {

using flash_fixture::Layout;

using updater_fixture::kWorkFolder;

enum class ChipState { Old, New, Mixed };

struct Update {
  approot::ApplianceRoot root;
  Layout layout = flash_fixture::StandardLayout();
  flashsim::Chip chip;
  std::vector<uint8_t> before;
  std::vector<uint8_t> zImage = flashtest::Pattern(0x9800, 77);  // two blocks more than zImage has

  Update() : chip(flash_fixture::InstallChip(root, layout)), before(chip.image()) {
    flash_fixture::WriteImage(root, "zImage", zImage);
    flash_fixture::WriteImage(root, "rd.bin", flashtest::Pattern(0x7000, 78));
  }

  std::string Run() { return flashtest::Probe(root, [] { return fis_steps::RunUpdate(false); }); }

  std::vector<uint8_t> NewChip() const {
    const Layout &l = layout;
    return flash_fixture::ExpectedChip(
        l, before,
        {{"zImage", l["zImage"].offset, 0xA000, zImage},
         {"rd.gz", l["rd.gz"].offset + 0x2000, 0x8000, flashtest::Pattern(0x7000, 78)},
         {"AllLib.tgz", l["AllLib.tgz"].offset + 0x2000, 0xE000, flash_fixture::OldData(l, l["AllLib.tgz"])}});
  }

  ChipState State() const {
    std::vector<uint8_t> now = chip.image();
    if (now == before) return ChipState::Old;
    if (now == NewChip()) return ChipState::New;
    return ChipState::Mixed;
  }

  // Every partition of the old directory saved whole in the work folder.
  bool BackupComplete() const {
    for (const flash_fixture::Partition &partition : layout.partitions) {
      auto saved = root.readFileIfExists(std::string(kWorkFolder) + "/mtd_" + partition.name);
      auto first = before.begin() + partition.offset;
      if (!saved || *saved != std::string(first, first + partition.size)) return false;
    }
    return true;
  }
};

TEST(PowerCut, NoCutLeavesAMixedChipWithoutACompleteBackup) {
  uint64_t requests = 0;
  {
    Update full;
    ASSERT_EQ(full.Run(), "init=0 backup=0 patch=0");
    ASSERT_EQ(full.State(), ChipState::New);
    requests = full.chip.operations();
  }
  std::map<std::string, int> counts;
  for (uint64_t cut = 1; cut <= requests; ++cut) {
    Update update;
    update.chip.cutPowerAt(cut);
    std::string outcome = update.Run();
    ASSERT_EQ(outcome, "signal 9") << "cut " << cut;
    ChipState state = update.State();
    bool saved = update.BackupComplete();
    std::string kind = state == ChipState::Old ? "old" : state == ChipState::New ? "new" : "mixed";
    ++counts[kind + (saved ? " with backup" : " without backup")];
    EXPECT_FALSE(state == ChipState::Mixed && !saved) << "cut at request " << cut << ": "
                                                      << update.chip.journal().back();
  }
  std::cout << "power cuts over " << requests << " requests:";
  for (const auto &[kind, count] : counts) std::cout << " " << kind << " " << count << ";";
  std::cout << "\n";
  EXPECT_GT(counts["mixed with backup"], 0);
}

}  // namespace
