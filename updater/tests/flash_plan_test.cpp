/*
 * Tests the partition planning: rebalancing blocks between records, the soundness check on planned
 * windows, name lookup in the directory and device tables, and the plan built from the FIS
 * directory on the simulated standard chip. Balancing reads the global erase block size, so each
 * balancing case sets it first; device lookup needs the edition's tables chosen with
 * UPDTChooseFlashLayout. The directory-backed plan runs inside the appliance root through a probe
 * and reads the records back from the globals gPatchInfo and gPartitionCount.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fis_directory.h"
#include "flash_fixture.h"
#include "flash_layout.h"
#include "flash_plan.h"
#include "updater_state.h"

namespace {

using testing::Contains;
using testing::HasSubstr;

// 4 KiB, the standard layout's erase block, so Record's block counts and the expected values line
// up with the fixture chip.
constexpr uint32_t kBlock = 0x1000;

// What balancing should leave of one record.
struct After {
  // Start and size in blocks, as Record takes them; delta is blocks gained (positive) or given
  // (negative).
  uint32_t start;
  uint32_t size;
  int32_t balance;
  int32_t delta;
  int32_t fneedupdate;
};

struct BalanceCase {
  const char *name;
  std::vector<PATCHINFO> records;  // start, size and balance matter; no terminator
  int result;
  std::vector<After> after;
};

// Builds a record from block counts with data length, delta and fneedupdate zero; the size goes in
// the field after the data length, as Window fills it too.
PATCHINFO Record(const char *name, uint32_t startBlock, uint32_t blocks, int32_t balance) {
  return {name, name, startBlock * kBlock, 0, blocks * kBlock, balance, 0, 0};
}

class Balancing : public testing::TestWithParam<BalanceCase> {};

TEST_P(Balancing, MovesBlocksToShortPartitionsAndShiftsTheOnesBehind) {
  // Balancing reads this global to turn blocks into bytes, so it has to be set before the calls
  // below.
  gEraseBlockSize = kBlock;
  std::vector<PATCHINFO> records = GetParam().records;
  // The zero record marks the end of the table and is left out of count.
  records.push_back({});  // ends the table
  int count = static_cast<int>(records.size()) - 1;
  // Each case has a record with a negative balance, so a resize is always needed.
  EXPECT_EQ(UPDTNeedResize(records.data(), count), 1);
  // ASSERT stops the case on a wrong result, so the field checks never run against a table
  // balancing refused; the refused case lists no records.
  ASSERT_EQ(ErrUPDTAdjustPartitionSize(records.data(), count), GetParam().result);
  for (size_t i = 0; i < GetParam().after.size(); ++i) {
    SCOPED_TRACE(records[i].name);
    const After &expected = GetParam().after[i];
    EXPECT_EQ(records[i].start, expected.start * kBlock);
    EXPECT_EQ(records[i].size, expected.size * kBlock);
    EXPECT_EQ(records[i].balance, expected.balance);
    EXPECT_EQ(records[i].delta, expected.delta);
    EXPECT_EQ(records[i].fneedupdate, expected.fneedupdate);
  }
}

// In the first case zImage is one block short; rd.gz and AllLib.tgz both have 3 to spare and the
// earlier, rd.gz, gives: its start moves from 8 to 9 and its size drops to 7. In the last case the
// fixed vendor takes its block, yet its start and size stay and fneedupdate stays 0, while zImage
// gives and rd.gz shifts down to 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, Balancing,
    testing::Values(BalanceCase{"OfEqualBalancesTheEarlierGives",
                                {Record("RedBoot", 40, 4, 1), Record("zImage", 0, 8, -1), Record("rd.gz", 8, 8, 3),
                                 Record("AllLib.tgz", 16, 8, 3)},
                                0,
                                {{40, 4, 1, 0, 0}, {0, 9, 0, 1, 1}, {9, 7, 2, -1, 1}, {16, 8, 3, 0, 0}}},
                    BalanceCase{"TwoBlocksFromTwoDonors",
                                {Record("RedBoot", 40, 4, 0), Record("zImage", 0, 8, -2), Record("rd.gz", 8, 8, 3),
                                 Record("AllLib.tgz", 16, 8, 3)},
                                0,
                                {{40, 4, 0, 0, 0}, {0, 10, 0, 2, 1}, {10, 7, 2, -1, 1}, {17, 7, 2, -1, 1}}},
                    BalanceCase{"OnlyFixedPartitionsToSpare",
                                {Record("RedBoot", 40, 4, 0), Record("zImage", 0, 8, -1), Record("vendor", 8, 4, 4),
                                 Record("veltcfg", 12, 4, 4)},
                                -1,
                                {}},
                    // The standard table: "zImage" +2, "AllLib.tgz" -2.
                    BalanceCase{
                        "GrowsInPlaceAndMovesTheRestUp",
                        {Record("RedBoot", 37, 8, 2), Record("zImage", 0, 8, -2), Record("rd.gz", 8, 8, 0),
                         Record("AllLib.tgz", 16, 16, 5), Record("vendor", 32, 2, 0), Record("veltcfg", 34, 2, 0),
                         Record("RedBoot Config", 36, 1, 0), Record("FIS Directory", 45, 1, 0)},
                        0,
                        {{37, 8, 2, 0, 0},
                         {0, 10, 0, 2, 1},
                         {10, 8, 0, 0, 1},
                         {18, 14, 3, -2, 1},
                         {32, 2, 0, 0, 0},
                         {34, 2, 0, 0, 0},
                         {36, 1, 0, 0, 0},
                         {45, 1, 0, 0, 0}}},
                    BalanceCase{"AFixedPartitionTakesBlocksButStaysWhereItIs",
                                {Record("RedBoot", 40, 4, 0), Record("zImage", 0, 8, 3), Record("rd.gz", 8, 8, 1),
                                 Record("vendor", 16, 2, -1)},
                                0,
                                {{40, 4, 0, 0, 0}, {0, 7, 2, -1, 1}, {7, 8, 1, 0, 1}, {16, 2, 0, 1, 0}}}),
    [](const auto &info) { return std::string(info.param.name); });

struct SoundnessCase {
  const char *name;
  std::vector<PATCHINFO> records;
  int sound;
};

// Places a record in bytes with its data length and fneedupdate set to 1.
PATCHINFO Window(const char *name, uint32_t start, uint32_t size, uint32_t datalen) {
  return {name, name, start, datalen, size, 0, 0, 1};
}

class PlanCheck : public testing::TestWithParam<SoundnessCase> {};

TEST_P(PlanCheck, AcceptsOnlyDisjointWindowsInsideTheFlashThatHoldTheirData) {
  const std::vector<PATCHINFO> &records = GetParam().records;
  EXPECT_EQ(UPDTPlanIsSound(records.data(), static_cast<int>(records.size()), 0x10000, 0x10000), GetParam().sound);
}

// The flash is 0x10000 bytes at 0x10000. In the overlap case a ends at 0x18001, one byte into b.
// In the top case 0xFFFFF000 + 0x2000 wraps to 0x1000 in 32 bits. In the sound case a fills 0x8000
// bytes up to exactly where b begins.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanCheck,
    testing::Values(SoundnessCase{"Sound", {Window("a", 0x10000, 0x8000, 0x8000), Window("b", 0x18000, 0x8000, 1)}, 1},
                    SoundnessCase{"Overlapping", {Window("a", 0x10000, 0x8001, 1), Window("b", 0x18000, 0x8000, 1)}, 0},
                    SoundnessCase{"BelowTheFlash", {Window("a", 0xF000, 0x2000, 1)}, 0},
                    SoundnessCase{"BeyondTheFlash", {Window("a", 0x1F000, 0x2000, 1)}, 0},
                    SoundnessCase{"AtTheTopOfTheAddressSpace", {Window("a", 0xFFFFF000, 0x2000, 1)}, 0},
                    SoundnessCase{"DataLargerThanThePartition", {Window("a", 0x10000, 0x1000, 0x1001)}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PartitionLookup, FindsNamesIgnoringCase) {
  std::vector<uint8_t> bytes = flash_fixture::DirectoryBytes(flash_fixture::StandardLayout());
  const auto *entries = reinterpret_cast<const FISEntry *>(bytes.data());
  EXPECT_EQ(GetIdxByName("REDBOOT", entries, 8), 6);
  EXPECT_EQ(GetIdxByName("alllib.TGZ", entries, 8), 2);
  // RedBoot is entry 6 of the standard directory, so a count of six never reaches it.
  EXPECT_EQ(GetIdxByName("RedBoot", entries, 6), -1);
  EXPECT_EQ(GetIdxByName(nullptr, entries, 8), -1);
  // The device table depends on the edition; 0 picks the standard one, where the directory is
  // /dev/mtd7.
  UPDTChooseFlashLayout(0);
  EXPECT_STREQ(SzUPDTGetDeviceByName("fis directory"), "/dev/mtd7");
  EXPECT_EQ(SzUPDTGetDeviceByName("hda1"), nullptr);
  EXPECT_EQ(SzUPDTGetDeviceByName(nullptr), nullptr);
  EXPECT_EQ(IsFixedPartition("redboot config"), 1);
  EXPECT_EQ(IsFixedPartition("RedBoot"), 0);
}

class PlanFromTheDirectory : public testing::Test {
 protected:
  // The patch folder starts empty; each case writes only the images it needs.
  PlanFromTheDirectory() {
    chip.emplace(flash_fixture::InstallChip(root, flash_fixture::StandardLayout()));
    root.makeFolder(updater_fixture::kPatchFolder);
  }
  // "<result> <balance>/<datalen>/<fneedupdate> ..." of the records.
  std::string Plan() {
    return flashtest::Probe(root, [] {
      flash_fixture::EnterPatchFolder(false);
      FISEntry *entries = nullptr;
      int count = 0;
      UPDTReadFISDirectory(&entries, &count);
      std::string plan = std::to_string(UPDTInitPatchInfo(entries, count));
      // The records follow the plan's order, with RedBoot first, unlike the directory's order.
      for (int i = 0; i < gPartitionCount; ++i)
        plan += " " + std::to_string(gPatchInfo[i].balance) + "/" + std::to_string(gPatchInfo[i].datalen) + "/" +
                std::to_string(gPatchInfo[i].fneedupdate);
      std::free(entries);
      return plan;
    });
  }
  approot::ApplianceRoot root;
  std::optional<flashsim::Chip> chip;
};

TEST_F(PlanFromTheDirectory, CountsBlocksRoundedUp) {
  struct Case {
    size_t zImageBytes;
    const char *zImageRecord;
  };
  // zImage's partition is 8 blocks: 12288 bytes fill 3 blocks and leave 5, while 12289 bytes round
  // up to 4 blocks and leave 4.
  for (const Case &c : {Case{3 * kBlock, "5/12288/1"}, Case{3 * kBlock + 1, "4/12289/1"}}) {
    flash_fixture::WriteImage(root, "zImage", flashtest::Pattern(c.zImageBytes, 1));
    std::string plan = Plan();
    EXPECT_EQ(plan.substr(0, 2), "0 ");
    // Skips the first record, RedBoot's, so the second record, zImage's, is compared.
    EXPECT_EQ(plan.substr(plan.find(' ', 2) + 1, std::strlen(c.zImageRecord)), c.zImageRecord) << plan;
  }
}

TEST_F(PlanFromTheDirectory, WithoutImagesNothingIsPlannedAndTheDirectoryLengthsAreKept) {
  // Without images the data lengths come from the directory, for example AllLib.tgz's 12288 bytes
  // in 16 blocks leaving 13, and no record is marked for update.
  EXPECT_EQ(Plan(), "0 2/24576/0 3/20480/0 2/24576/0 13/12288/0 0/8192/0 1/4096/0 0/4096/0 0/2048/0");
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("file [zImage] not included in the patch package")));
}

}  // namespace
