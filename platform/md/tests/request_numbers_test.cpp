// The md requests must carry the record sizes of the kernel's headers; the
// header's static_asserts hold the arm values when the arm build compiles it.
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/major.h>
#include <linux/raid/md_u.h>

#include "md/md_requests.h"

namespace {

TEST(MdRequests, NumbersCarryTypeNumberAndArgumentSize) {
  struct Request {
    const char *name;
    uint32_t number;
    uint32_t expected;
    uint32_t argumentBytes;
  };
  const Request requests[] = {
      {"GET_ARRAY_INFO", MD_GET_ARRAY_INFO, 0x80480911u, 72},
      {"resync state", MD_VENDOR_RESYNC_STATE, 0x800C0960u, 12},
      // size_t on this 64-bit host (0x80041272 on the 32-bit appliance).
      {"BLKGETSIZE64", MD_BLKGETSIZE64, 0x80081272u, 8},
  };
  for (const Request &request : requests) {
    SCOPED_TRACE(request.name);
    EXPECT_EQ(request.number, request.expected);
    EXPECT_EQ((request.number >> 16) & 0x3FFF, request.argumentBytes);
    EXPECT_EQ(request.number >> 30, 2u);
  }
}

TEST(MdRequests, ArrayInformationHasTheKernelLayout) {
  EXPECT_EQ(sizeof(MdArrayInfo), 72u);
  EXPECT_EQ(offsetof(MdArrayInfo, level), 16u);
  EXPECT_EQ(offsetof(MdArrayInfo, size), 20u);
  EXPECT_EQ(offsetof(MdArrayInfo, raid_disks), 28u);
  EXPECT_EQ(sizeof(MdResyncState), 12u);
}

TEST(MdRequests, AgreeWithTheKernelHeadersOfThisBuild) {
  EXPECT_EQ(MD_GET_ARRAY_INFO, static_cast<uint32_t>(GET_ARRAY_INFO));
  EXPECT_EQ(MD_BLKGETSIZE64, static_cast<uint32_t>(BLKGETSIZE64));
  EXPECT_EQ(sizeof(MdArrayInfo), sizeof(mdu_array_info_t));
  EXPECT_EQ(offsetof(MdArrayInfo, level), offsetof(mdu_array_info_t, level));
  EXPECT_EQ(offsetof(MdArrayInfo, size), offsetof(mdu_array_info_t, size));
  EXPECT_EQ(offsetof(MdArrayInfo, raid_disks), offsetof(mdu_array_info_t, raid_disks));
}

}  // namespace
