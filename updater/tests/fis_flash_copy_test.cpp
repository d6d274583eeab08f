// Copying images onto partitions and comparing them, with the progress.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "fis_flash.h"
#include "flash_fixture.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::StartsWith;

// Start on the simulated chip of the window that the tests reach through /dev/mtd1.
constexpr uint32_t kBase = 0x200000;

class CopyAndVerify : public testing::Test {
 protected:
  CopyAndVerify() : chip(flashtest::InstallFlashSimulator(root, {kBase, 0x8000, 0x1000})) {
    // Window 1 covers 0x8000 bytes from kBase, which is where the tests read back what was
    // written.
    chip.setWindow(1, {kBase, 0x8000});
    // All blocks are unlocked so that writes to the window can succeed.
    chip.setAllLocks(false);
  }
  // An empty string when no progress file was written.
  std::string Progress() { return root.readFileIfExists("/tmp/update.progress").value_or(""); }
  approot::ApplianceRoot root;
  flashsim::Chip chip;
};

TEST_F(CopyAndVerify, RefusesEmptyLengthsAndChunks) {
  root.writeFile("/image", "x");
  EXPECT_EQ(
      flashtest::Probe(root,
                       [] {
                         std::string results;
                         // Rejected calls: zero length, zero chunk, null image, zero-length
                         // verify, null device, and an image that does not exist. Each gives -1,
                         // so six results run together into "-1-1-1-1-1-1".
                         for (int result :
                              {UPDTCopyFile("/image", "/dev/mtd1", 0, 16), UPDTCopyFile("/image", "/dev/mtd1", 1, 0),
                               UPDTCopyFile(nullptr, "/dev/mtd1", 1, 16), UPDTVerifyFile("/image", "/dev/mtd1", 0, 16),
                               UPDTVerifyFile("/image", nullptr, 1, 16), UPDTCopyFile("/missing", "/dev/mtd1", 1, 16)})
                           results += std::to_string(result);
                         return results;
                       }),
      "-1-1-1-1-1-1");
  // The missing image is logged with errno 2.
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("(UPDTCopyFile) open [/missing] error: (2)")));
}

TEST_F(CopyAndVerify, ProgressRunsFromSixtyToAHundredOverTheBytesPlanned) {
  root.writeFile("/image", std::string(0x1000, 'a'));
  std::string answer = flashtest::Probe(root, [] {
    gTotalBytes = 16 * 0x1000;  // eight partitions, each written and read back
    gDoneBytes = 5 * 0x1000;
    // Copying 0x1000 bytes adds one block to the five already done, so six of sixteen blocks count
    // as done.
    return std::to_string(UPDTCopyFile("/image", "/dev/mtd1", 0x1000, 0x800));
  });
  EXPECT_EQ(answer, "0");
  EXPECT_THAT(Progress(), StartsWith("P:75:"));  // 60 + 40 * 6 / 16
}

TEST_F(CopyAndVerify, NothingPlannedReportsTheStartOfTheRangeInsteadOfDividingByZero) {
  root.writeFile("/image", "abc");
  std::string answer = flashtest::Probe(root, [] {
    gTotalBytes = 0;
    gDoneBytes = 0;
    // With nothing planned, progress stays at 60, the start of the copy's range.
    return std::to_string(UPDTCopyFile("/image", "/dev/mtd1", 3, 16));
  });
  EXPECT_EQ(answer, "0");
  EXPECT_THAT(Progress(), StartsWith("P:60:"));
}

TEST_F(CopyAndVerify, AShortImageIsLoggedAndCopiedAsFarAsItGoes) {
  root.writeFile("/image", "abcde");
  EXPECT_EQ(flashtest::Probe(root,
                             [] {
                               gTotalBytes = 100;
                               // The 5-byte image falls short of the 8-byte length in 2-byte
                               // chunks; the copy writes what it read and still returns 0.
                               std::string copied = std::to_string(UPDTCopyFile("/image", "/dev/mtd1", 8, 2));
                               return copied + std::to_string(UPDTVerifyFile("/image", "/dev/mtd1", 8, 2));
                             }),
            "00");
  // The sixth byte keeps the erased value 0xFF, and the verify of the same short read also returns
  // 0.
  EXPECT_EQ(chip.read(kBase, 6), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 0xFF}));
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("read file [/image] only 5 bytes, 8 bytes needed")));
}

TEST_F(CopyAndVerify, ADifferenceNamesTheChunkWhereItWasFound) {
  std::vector<uint8_t> image = flashtest::Pattern(0x3000, 4);
  chip.write(kBase, image);
  // Flipping one bit at 0x2100 puts the difference in the third 0x1000-byte chunk.
  image[0x2100] ^= 1;
  flash_fixture::WriteImage(root, "zImage", image);
  EXPECT_EQ(
      flashtest::Probe(root,
                       [] {
                         gTotalBytes = 0x6000;
                         return std::to_string(UPDTVerifyFile("/volume1/upd@te/zImage", "/dev/mtd1", 0x3000, 0x1000));
                       }),
      "-1");
  EXPECT_THAT(root.syslogMessages(),
              Contains(HasSubstr("compare file [/volume1/upd@te/zImage] vs [/dev/mtd1] error at offset 0x2000")));
}

TEST_F(CopyAndVerify, WritingOverUnerasedFlashFailsTheVerify) {
  // Programming flash can only clear bits, so writing 0xF0 over 0x0F leaves 0x00, which the verify
  // finds unequal to the image, while the copy itself still returns 0.
  chip.write(kBase, std::vector<uint8_t>(16, 0x0F));
  root.writeFile("/image", std::string(16, '\xF0'));
  EXPECT_EQ(flashtest::Probe(root,
                             [] {
                               gTotalBytes = 32;
                               std::string copied = std::to_string(UPDTCopyFile("/image", "/dev/mtd1", 16, 16));
                               return copied + " " + std::to_string(UPDTVerifyFile("/image", "/dev/mtd1", 16, 16));
                             }),
            "0 -1");
}

}  // namespace
