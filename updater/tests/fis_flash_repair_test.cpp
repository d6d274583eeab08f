// The FIS directory repair of the old low-end build, and putting the old
// directory back after a failed update.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fis_flash.h"
#include "flash_fixture.h"
#include "flash_plan.h"

namespace {

class DirectoryRepair : public testing::Test {
 protected:
  // Members are built in declaration order (root, layout, chip, before), so the layout exists
  // before InstallChip reads it and the chip exists before the constructor writes to it.
  DirectoryRepair() : layout(flash_fixture::LowEndLayout()), chip(flash_fixture::InstallChip(root, layout)) {
    root.makeFolder(updater_fixture::kPatchFolder);
    // A damaged directory: two good entries, then garbage.
    std::vector<uint8_t> damaged = flash_fixture::DirectoryBytes(layout);
    // The 0x300 garbage bytes overwrite offsets 0x200 to 0x4FF of the directory image, so the
    // directory bytes must be at least 0x500 long.
    std::vector<uint8_t> garbage = flashtest::Pattern(0x300, 99);
    std::copy(garbage.begin(), garbage.end(), damaged.begin() + 0x200);
    chip.write(DirectoryAddress(), damaged);
    // The baseline is taken after the damage, so the tests compare against the damaged chip rather
    // than the clean layout.
    before = chip.image();
  }
  // Chip reads, writes and lock checks take absolute addresses, while layout offsets are relative
  // to the chip base.
  uint32_t DirectoryAddress() const { return layout.chipBase + layout["FIS Directory"].offset; }
  // This reads the whole partition, including the erased tail past the table.
  std::vector<uint8_t> DirectoryNow() const { return chip.read(DirectoryAddress(), layout["FIS Directory"].size); }

  approot::ApplianceRoot root;
  flash_fixture::Layout layout;
  flashsim::Chip chip;
  std::vector<uint8_t> before;
};

TEST_F(DirectoryRepair, RewritesTheBuiltInDirectoryAndLocksItAgain) {
  std::string answer = flashtest::Probe(root, [] {
    flash_fixture::EnterPatchFolder(true);
    std::string repaired = std::to_string(RecoverFISDirTable_808QPlus_V284());
    int bytes = 0;
    // The answer joins the repair's return code with what the partition query returns afterwards,
    // here with no buffer and a zero length.
    return repaired + " " + std::to_string(VELTMTDGetPartitionInfo(gszDevMtdPartition, nullptr, 0, &bytes));
  });
  EXPECT_EQ(answer, "0 6");
  // The built-in table is the low-end edition's own layout.
  std::vector<uint8_t> expected = flash_fixture::DirectoryBytes(layout);
  // The layout's table is shorter than the partition, and the rest reads as erased 0xFF, so the
  // expected image is padded to the full size.
  expected.resize(layout["FIS Directory"].size, 0xFF);
  EXPECT_EQ(DirectoryNow(), expected);
  // Only the built-in table's own size is compared, since expected also holds the 0xFF padding.
  EXPECT_EQ(std::memcmp(FISDirTable_808QPlus_V284, expected.data(), sizeof FISDirTable_808QPlus_V284), 0);
  EXPECT_TRUE(chip.locked(DirectoryAddress()));
  std::vector<uint8_t> outside = chip.image();
  // Zeroing the directory range in both images lets the comparison prove that nothing outside the
  // directory changed.
  std::fill_n(outside.begin() + layout["FIS Directory"].offset, layout["FIS Directory"].size, 0);
  std::fill_n(before.begin() + layout["FIS Directory"].offset, layout["FIS Directory"].size, 0);
  EXPECT_TRUE(outside == before);
}

TEST_F(DirectoryRepair, AFailedUpdatePutsTheOldDirectoryBack) {
  // This captures the damaged directory the fixture wrote, which the restore must bring back.
  std::vector<uint8_t> damaged = DirectoryNow();
  EXPECT_EQ(flashtest::Probe(root,
                             [] {
                               flash_fixture::EnterPatchFolder(true);
                               std::string steps = std::to_string(RecoverFISDirTable_808QPlus_V284());
                               steps += " " + std::to_string(UPDTRestoreRepairedFISDir());
                               // The second restore also reports 0, yet the directory afterwards
                               // must still be the damaged copy.
                               return steps + " " + std::to_string(UPDTRestoreRepairedFISDir());  // only once
                             }),
            "0 0 0");
  // The restore puts back the directory that was there before the repair, damage included, not a
  // repaired one.
  EXPECT_EQ(DirectoryNow(), damaged);
  EXPECT_TRUE(chip.locked(DirectoryAddress()));
}

TEST_F(DirectoryRepair, AFailedEraseStillLocksTheDirectory) {
  // With the repair's first erase failing, it returns -1 and the chip stays byte for byte as
  // before.
  chip.failNth(flashsim::OpKind::Erase, 5, 1);
  EXPECT_EQ(flashtest::Probe(root,
                             [] {
                               flash_fixture::EnterPatchFolder(true);
                               return std::to_string(RecoverFISDirTable_808QPlus_V284());
                             }),
            "-1");
  EXPECT_TRUE(chip.image() == before);
  EXPECT_TRUE(chip.locked(DirectoryAddress()));
  // Checking the journal's last line proves the lock was sent after the failed erase, not before
  // it.
  EXPECT_TRUE(chip.journal().back().find("0x40084D05") != std::string::npos);  // the last request locks
}

}  // namespace
