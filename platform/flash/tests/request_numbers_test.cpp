// The request numbers and records must be those of the 32-bit appliance
// kernel on every build (the header's static_asserts hold them at compile
// time on the arm build too); this checks them once more against the
// encoding of the records' sizes.
#include <gtest/gtest.h>

#include "flash/mtd_requests.h"

namespace {

struct Request {
  const char *name;
  uint32_t number;
  uint32_t expected;
  uint32_t argumentBytes;
};

TEST(MtdRequests, NumbersCarryTypeNumberAndArgumentSize) {
  const Request requests[] = {
      {"MEMGETINFO", MEMGETINFO, 0x80204D01u, sizeof(mtd_info_user)},
      {"MEMERASE", MEMERASE, 0x40084D02u, sizeof(erase_info_user)},
      {"MEMLOCK", MEMLOCK, 0x40084D05u, sizeof(erase_info_user)},
      {"MEMUNLOCK", MEMUNLOCK, 0x40084D06u, sizeof(erase_info_user)},
      {"set partition", MTD_VENDOR_SET_PARTITION, 0x40084D16u, sizeof(MTDPartitionWindow)},
      {"set FIS entry", MTD_VENDOR_SET_FIS_ENTRY, 0x401C4D17u, 28},
      // The chip requests name a 4-byte argument: a value, or the 32-bit
      // address of the counts or of the table.
      {"format chip", MTD_VENDOR_FORMAT_CHIP, 0x40044D18u, 4},
      {"partition chip", MTD_VENDOR_PARTITION_CHIP, 0x40044D19u, 4},
      {"read chip table", MTD_VENDOR_READ_CHIP_TABLE, 0x80044D1Au, 4},
  };
  for (const Request &request : requests) {
    SCOPED_TRACE(request.name);
    EXPECT_EQ(request.number, request.expected);
    EXPECT_EQ((request.number >> 16) & 0x3FFF, request.argumentBytes);
    EXPECT_EQ((request.number >> 8) & 0xFF, uint32_t{'M'});
  }
}

TEST(MtdRequests, RecordsHaveTheKernelLayout) {
  EXPECT_EQ(sizeof(mtd_info_user), 32u);
  EXPECT_EQ(offsetof(mtd_info_user, erasesize), 12u);
  EXPECT_EQ(sizeof(erase_info_user), 8u);
  EXPECT_EQ(sizeof(MTDChipPartition) * kMTDChipPartitions, 64u);
}

}  // namespace
