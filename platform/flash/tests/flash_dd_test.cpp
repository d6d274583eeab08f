#include <gtest/gtest.h>

#include <algorithm>

#include "flash_test_support.h"

namespace {

using approot::ApplianceRoot;

constexpr uint32_t kBase = 0x100000;

class FlashDd : public ::testing::Test {
 protected:
  FlashDd() : chip(flashtest::InstallFlashSimulator(root, {kBase, 0x8000, 0x1000})) {
    chip.setWindow(3, {kBase + 0x4000, 0x4000});
  }
  ApplianceRoot root;
  flashsim::Chip chip;
};

std::string AsText(const std::vector<uint8_t> &bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(FlashDd, CopiesADeviceIntoAFileWithQuotedPaths) {
  std::vector<uint8_t> content = flashtest::Pattern(0x4000, 3);
  chip.write(kBase + 0x4000, content);
  root.makeFolder("/work/b@ckup");
  auto result = root.run({"/bin/sh", "-c", "/bin/dd if='/dev/mtd3' of='/work/b@ckup/mtd_it'\\''s' bs=16384"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(root.readFile("/work/b@ckup/mtd_it's"), AsText(content));
}

TEST_F(FlashDd, WritesAFileOntoAnUnlockedDeviceAndFailsOnALockedOne) {
  std::vector<uint8_t> content = flashtest::Pattern(0x1800, 9);
  root.writeFile("/saved", AsText(content));
  auto locked = root.run({"/bin/dd", "if=/saved", "of=/dev/mtd3", "bs=131072"});
  EXPECT_NE(locked.exitStatus, 0);
  EXPECT_NE(locked.standardError.find("Read-only file system"), std::string::npos);
  chip.setAllLocks(false);
  auto unlocked = root.run({"/bin/dd", "if=/saved", "of=/dev/mtd3", "bs=4096"});
  ASSERT_EQ(unlocked.exitStatus, 0) << unlocked.standardError;
  EXPECT_EQ(chip.read(kBase + 0x4000, 0x1800), content);
}

TEST_F(FlashDd, CountStopsTheCopyAfterThatManyBlocks) {
  chip.setAllLocks(false);
  std::vector<uint8_t> content = flashtest::Pattern(0x3000, 5);
  root.writeFile("/saved", AsText(content));
  auto result = root.run({"/bin/dd", "if=/saved", "of=/dev/mtd3", "bs=4096", "count=2"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  std::vector<uint8_t> device = chip.deviceBytes(3);
  EXPECT_TRUE(std::equal(content.begin(), content.begin() + 0x2000, device.begin()));
  EXPECT_EQ(device[0x2000], 0xFF);
  EXPECT_NE(root.run({"/bin/dd", "if=/saved", "of=/dev/mtd3", "bs=4096", "count=x"}).exitStatus, 0);
}

TEST_F(FlashDd, HandsOtherCopiesToBusybox) {
  root.writeFile("/etc/a", "abcdef");
  auto result = root.run({"/bin/dd", "if=/etc/a", "of=/etc/b", "bs=2", "count=2"});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  EXPECT_EQ(root.readFile("/etc/b"), "abcd");
  EXPECT_EQ(chip.operations(), 0u);
}

}  // namespace
