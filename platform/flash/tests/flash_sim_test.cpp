/*
 * Tests the flash simulator installed into an ApplianceRoot. Each test first shapes the chip from
 * outside: locks, windows, bytes, scripted answers, faults and power cuts. It then runs a body
 * through Probe that reaches the /dev/mtdN devices only through the Flash* calls, and joins the
 * body's step results into one string to compare. Afterwards it checks the chip's bytes, windows,
 * locks and journal directly. Errno, Steps, Range, WriteAt and ReadAt turn each call into a short
 * word so that a whole sequence fits one expectation.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "flash/flash_io.h"
#include "flash_test_support.h"

namespace {

using approot::ApplianceRoot;
using flashsim::Chip;
using flashsim::OpKind;
using flashtest::Probe;

// The chip spans 0x10000 bytes from here, which is 16 erase blocks of kBlock.
constexpr uint32_t kBase = 0x40000;
constexpr uint32_t kBlock = 0x1000;

// A 64 KiB chip at 0x40000 in 4 KiB blocks: mtd0 and mtd1 side by side,
// mtd2 overlapping both.
class FlashSimulator : public ::testing::Test {
 protected:
  // root is declared above chip, so it is built first; the chip is installed into it and must keep
  // that member order.
  FlashSimulator() : chip(flashtest::InstallFlashSimulator(root, {kBase, 0x10000, kBlock})) {
    // mtd0 covers 0x40000 to 0x43FFF and mtd1 covers 0x44000 to 0x47FFF. mtd2 covers 0x42000 to
    // 0x45FFF, which is the upper half of mtd0 and the lower half of mtd1.
    chip.setWindow(0, {kBase, 0x4000});
    chip.setWindow(1, {kBase + 0x4000, 0x4000});
    chip.setWindow(2, {kBase + 0x2000, 0x4000});
  }
  ApplianceRoot root;
  Chip chip;
};

// A negative result is shown as the name of the current errno, so this must run straight after the
// call that set it; any other result is shown in decimal.
std::string Errno(long result) { return result < 0 ? strerrorname_np(errno) : std::to_string(result); }

// Results of steps in the order they ran, separated by blanks.
struct Steps {
  std::string text;
  Steps &operator<<(const std::string &step) {
    text += (text.empty() ? "" : " ") + step;
    return *this;
  }
};

// Packs a device-relative start and length into the record taken by MEMERASE, MEMLOCK and
// MEMUNLOCK.
int Range(int fd, uint32_t request, uint32_t start, uint32_t length) {
  erase_info_user range{start, length};
  return FlashIoctl(fd, request, &range);
}

// Writes bytes at the start of device: "n" bytes written or the errno name.
std::string WriteAt(const char *device, const std::vector<uint8_t> &bytes) {
  int fd = FlashOpen(device, O_WRONLY);
  // An open that fails gives its errno name, and no write is tried.
  if (fd < 0) return Errno(fd);
  std::string result = Errno(static_cast<int>(FlashWrite(fd, bytes.data(), bytes.size())));
  FlashClose(fd);
  return result;
}

std::vector<uint8_t> ReadAt(const char *device, size_t length) {
  std::vector<uint8_t> bytes(length);
  int fd = FlashOpen(device, O_RDONLY);
  ssize_t got = FlashRead(fd, bytes.data(), length);
  FlashClose(fd);
  // The vector shrinks to the count actually read, and becomes empty on an error or at the
  // window's end.
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

TEST_F(FlashSimulator, ProgrammingOnlyClearsBitsUntilTheBlockIsErased) {
  // Blocks start locked, so all are unlocked to let the writes reach the bytes.
  chip.setAllLocks(false);
  std::string answer = Probe(root, [] {
    Steps steps;
    // Programming ANDs new bits into the old ones: FF FF becomes F0 0F, then F0&3C=30 and 0F&FF=0F
    // leave 30 0F. Only the erase brings back FF FF.
    steps << WriteAt("/dev/mtd0", {0xF0, 0x0F}) << WriteAt("/dev/mtd0", {0x3C, 0xFF});
    std::vector<uint8_t> once = ReadAt("/dev/mtd0", 2);
    int fd = FlashOpen("/dev/mtd0", O_RDWR);
    steps << Errno(Range(fd, MEMERASE, 0, kBlock));
    FlashClose(fd);
    std::vector<uint8_t> erased = ReadAt("/dev/mtd0", 2);
    char text[64];
    std::snprintf(text, sizeof text, "%02X%02X %02X%02X", once[0], once[1], erased[0], erased[1]);
    return (steps << text).text;
  });
  EXPECT_EQ(answer, "2 2 0 300F FFFF");
}

TEST_F(FlashSimulator, BlocksStartLockedAndRefuseWritesAndErasesUntilUnlocked) {
  // Every block is locked before any request is made.
  EXPECT_TRUE(chip.locked(kBase));
  std::string answer = Probe(root, [] {
    int fd = FlashOpen("/dev/mtd1", O_RDWR);
    Steps steps;
    // A write and an erase on locked blocks give EROFS. Unlocking all four blocks then lets an
    // erase and a write succeed. Relocking just the first block makes a one-block erase there give
    // EROFS again.
    steps << Errno(FlashWrite(fd, "x", 1)) << Errno(Range(fd, MEMERASE, 0, 0x4000))
          << Errno(Range(fd, MEMUNLOCK, 0, 0x4000)) << Errno(Range(fd, MEMERASE, 0, 0x4000))
          << Errno(FlashWrite(fd, "x", 1)) << Errno(Range(fd, MEMLOCK, 0, kBlock))
          << Errno(Range(fd, MEMERASE, 0, kBlock));
    FlashClose(fd);
    return steps.text;
  });
  EXPECT_EQ(answer, "EROFS EROFS 0 0 1 0 EROFS");
  EXPECT_TRUE(chip.locked(kBase + 0x4000));
  EXPECT_FALSE(chip.locked(kBase + 0x5000));
  EXPECT_TRUE(chip.locked(kBase));  // other devices keep their locks
}

TEST_F(FlashSimulator, RequestsCheckRangesAndAccessModes) {
  std::string answer = Probe(root, [] {
    int reader = FlashOpen("/dev/mtd0", O_RDONLY);
    int writer = FlashOpen("/dev/mtd0", O_WRONLY);
    char byte;
    Steps steps;
    // The expected words, in order, are: EPERM for an unlock through a read-only descriptor; EBADF
    // for a write on a reader and for a read on a writer; EINVAL for a start off a block boundary
    // and for a length past the 0x4000 window; ENOTTY for an unknown request; ENXIO for a device
    // without a window.
    steps << Errno(Range(reader, MEMUNLOCK, 0, kBlock)) << Errno(FlashWrite(reader, "x", 1))
          << Errno(FlashRead(writer, &byte, 1)) << Errno(Range(writer, MEMUNLOCK, 0x100, kBlock))
          << Errno(Range(writer, MEMUNLOCK, 0, 0x5000)) << Errno(FlashIoctl(writer, 0x4D77, &byte))
          << Errno(FlashOpen("/dev/mtd5", O_RDONLY));
    FlashClose(reader);
    FlashClose(writer);
    return steps.text;
  });
  EXPECT_EQ(answer, "EPERM EBADF EBADF EINVAL EINVAL ENOTTY ENXIO");
}

TEST_F(FlashSimulator, OverlappingWindowsShareTheChipsBytes) {
  chip.setAllLocks(false);
  // Offset 0 of mtd2 is chip address 0x42000. Bytes written straight to the chip this way show
  // through any window that covers them.
  chip.write(kBase + 0x2000, {1, 2, 3});
  std::string answer = Probe(root, [] {
    std::vector<uint8_t> seen = ReadAt("/dev/mtd2", 3);
    int fd = FlashOpen("/dev/mtd2", O_RDWR);
    // Offset 0x2000 in mtd2 is chip address 0x44000, so this one write lands on byte 0 of mtd1,
    // read back as 85 (0x55).
    FlashSeek(fd, 0x2000, SEEK_SET);  // the start of mtd1
    FlashWrite(fd, "\x55", 1);
    FlashClose(fd);
    std::string first = std::to_string(seen.size()) + ":" + std::to_string(seen[2]);
    return first + " " + std::to_string(ReadAt("/dev/mtd1", 1)[0]);
  });
  EXPECT_EQ(answer, "3:3 85");
  EXPECT_EQ(chip.read(kBase + 0x4000, 1)[0], 0x55);
}

TEST_F(FlashSimulator, ReadsEndAtTheWindowAndWritesBeyondItFail) {
  chip.setAllLocks(false);
  std::string answer = Probe(root, [] {
    int fd = FlashOpen("/dev/mtd0", O_RDWR);
    // Only two bytes are left in the 0x4000 window: the first read returns 2, the next returns 0,
    // and the write there gives ENOSPC.
    FlashSeek(fd, 0x3FFE, SEEK_SET);
    char bytes[8];
    Steps steps;
    steps << Errno(FlashRead(fd, bytes, sizeof bytes)) << Errno(FlashRead(fd, bytes, sizeof bytes))
          << Errno(FlashWrite(fd, bytes, 1));
    FlashClose(fd);
    return steps.text;
  });
  EXPECT_EQ(answer, "2 0 ENOSPC");
}

TEST_F(FlashSimulator, TheDriverMovesWindowsInsideTheChipOnly) {
  std::string answer = Probe(root, [] {
    int fd = FlashOpen("/dev/mtd1", O_RDWR);
    // outside ends at 0x54000, past the chip's end of 0x50000. unaligned starts off a block
    // boundary. inside is the chip's upper 32 KiB.
    MTDPartitionWindow outside{kBase + 0xC000, 0x8000}, unaligned{kBase + 0x100, 0x4000},
        inside{kBase + 0x8000, 0x8000};
    Steps steps;
    steps << Errno(FlashIoctl(fd, MTD_VENDOR_SET_PARTITION, &outside))
          << Errno(FlashIoctl(fd, MTD_VENDOR_SET_PARTITION, &unaligned))
          << Errno(FlashIoctl(fd, MTD_VENDOR_SET_PARTITION, &inside));
    mtd_info_user info{};
    // Once mtd1's window has moved, its reported size is 32768 and its erase size is 4096.
    FlashIoctl(fd, MEMGETINFO, &info);
    FlashClose(fd);
    return (steps << std::to_string(info.size) << std::to_string(info.erasesize)).text;
  });
  EXPECT_EQ(answer, "EINVAL EINVAL 0 32768 4096");
  EXPECT_EQ(chip.window(1), (flashsim::Window{kBase + 0x8000, 0x8000}));
}

TEST_F(FlashSimulator, TheDriverRewritesADirectoryEntryByNameInPlace) {
  std::vector<uint8_t> directory = flashtest::FisEntryBytes("zImage", 1, 2, 3);
  std::vector<uint8_t> second = flashtest::FisEntryBytes("rd.gz", 4, 5, 6);
  directory.insert(directory.end(), second.begin(), second.end());
  // Writing straight to the chip puts the directory in place even though the blocks are locked.
  chip.write(kBase + 0x4000, directory);  // mtd1 holds the directory; the rest is 0xFF
  std::string answer = Probe(root, [] {
    int fd = FlashOpen("/dev/mtd1", O_RDWR);
    struct {
      char name[16];
      uint32_t base, size, length;
    } change{"rd.gz", 0x1000, 0x2000, 0x1800}, unknown{"veltcfg", 0, 0, 0};
    Steps steps;
    steps << Errno(FlashIoctl(fd, MTD_VENDOR_SET_FIS_ENTRY, &change))
          << Errno(FlashIoctl(fd, MTD_VENDOR_SET_FIS_ENTRY, &unknown));
    FlashClose(fd);
    return steps.text;
  });
  EXPECT_EQ(answer, "0 ENOENT");
  std::vector<uint8_t> expected = flashtest::FisEntryBytes("zImage", 1, 2, 3);
  std::vector<uint8_t> changed = flashtest::FisEntryBytes("rd.gz", 0x1000, 0x2000, 0x1800);
  // The request rewrites the three given numbers, but the four bytes at offset 20 of the entry
  // keep their old value.
  std::memcpy(changed.data() + 20, second.data() + 20, 4);  // the memory base stays
  expected.insert(expected.end(), changed.begin(), changed.end());
  // The comparison passes only if the two entries together are exactly 512 bytes.
  EXPECT_EQ(chip.read(kBase + 0x4000, 512), expected);
}

TEST_F(FlashSimulator, SingleChipRequestsFormatPartitionAndReportTheTable) {
  std::string answer = Probe(root, [] {
    int first = FlashOpen("/dev/mtd0", O_RDWR);
    int second = FlashOpen("/dev/mtd1", O_RDWR);
    uint32_t tooMany[8] = {4, 4, 0, 0, 0, 0, 0, 0};
    uint32_t counts[8] = {1, 2, 0, 0, 0, 0, 0, 1};
    Steps steps;
    // The expected words, in order, are: ENOTTY for the chip request sent through mtd1; EINVAL for
    // the value 17, while 6 is accepted; then, on the chip formatted with 6, EINVAL for counts
    // totalling 8 blocks and 0 for counts totalling 4.
    steps << Errno(FlashIoctlValue(second, MTD_VENDOR_FORMAT_CHIP, 4))
          << Errno(FlashIoctlValue(first, MTD_VENDOR_FORMAT_CHIP, 17))
          << Errno(FlashIoctlValue(first, MTD_VENDOR_FORMAT_CHIP, 6))
          << Errno(FlashIoctl(first, MTD_VENDOR_PARTITION_CHIP, tooMany))
          << Errno(FlashIoctl(first, MTD_VENDOR_PARTITION_CHIP, counts));
    FlashClose(first);
    FlashClose(second);
    int fd = FlashOpen("/dev/mtd1", O_RDWR);
    // The new windows also start locked, so mtd1's two blocks are unlocked before "abc" is
    // written.
    Range(fd, MEMUNLOCK, 0, 0x2000);
    FlashWrite(fd, "abc", 3);
    FlashClose(fd);
    fd = FlashOpen("/dev/mtd0", O_RDONLY);
    MTDChipPartition table[8];
    steps << Errno(FlashIoctl(fd, MTD_VENDOR_READ_CHIP_TABLE, table));
    FlashClose(fd);
    // Each entry reads as blocks/data length. The partitions are laid out one after another from
    // kBase: entry 1 takes blocks 1 and 2 and holds 3 bytes, and entry 7 takes block 3.
    for (const MTDChipPartition &partition : table)
      steps << std::to_string(partition.size / kBlock) + "/" + std::to_string(partition.data_length);
    return steps.text;
  });
  EXPECT_EQ(answer, "ENOTTY EINVAL 0 EINVAL 0 0 1/0 2/3 0/0 0/0 0/0 0/0 0/0 1/0");
  EXPECT_EQ(chip.window(1), (flashsim::Window{kBase + kBlock, 2 * kBlock}));
  EXPECT_EQ(chip.window(7), (flashsim::Window{kBase + 3 * kBlock, kBlock}));
}

// A single "MSys" chip's driver erases as it writes: new bytes replace old
// ones whatever the lock bits, and the table reports as data length what
// was last written from the partition's start.
TEST_F(FlashSimulator, SingleChipWritesOverOldBytesAndReportsTheLastWrittenLength) {
  // Answering 1 to the flash-kind query makes the chip act as the single "MSys" chip.
  chip.answerFlashKind(0x1);
  chip.write(kBase + 0x4000, std::vector<uint8_t>(0x1000, 0x0F));
  std::string answer = Probe(root, [] {
    Steps steps;
    int fd = FlashOpen("/dev/mtd1", O_WRONLY);
    // 0xF0 written over 0x0F reads back as 0xF0, not 0x00: the old bits are replaced rather than
    // ANDed. This holds on locked blocks and past the pre-filled 0x1000 bytes too.
    steps << Errno(FlashWrite(fd, std::vector<uint8_t>(0x1800, 0xF0).data(), 0x1800));
    FlashClose(fd);
    fd = FlashOpen("/dev/mtd1", O_WRONLY);
    steps << Errno(FlashWrite(fd, "ab", 2));
    FlashClose(fd);
    fd = FlashOpen("/dev/mtd0", O_RDONLY);
    MTDChipPartition table[8];
    // Entry 1's data length is 2, from the last write of "ab", not 6144 from the larger write
    // before it.
    steps << Errno(FlashIoctl(fd, MTD_VENDOR_READ_CHIP_TABLE, table)) << std::to_string(table[1].data_length);
    FlashClose(fd);
    return steps.text;
  });
  EXPECT_EQ(answer, "6144 2 0 2");
  std::vector<uint8_t> expected(0x1800, 0xF0);
  expected[0] = 'a';
  expected[1] = 'b';
  EXPECT_EQ(chip.read(kBase + 0x4000, 0x1800), expected);
  EXPECT_TRUE(chip.locked(kBase + 0x4000));
}

TEST_F(FlashSimulator, KernelCallsGiveTheScriptedAnswers) {
  // Each run is a fresh Probe, so it sees whatever the chip answers at that moment.
  auto calls = [&] {
    return Probe(root, [] {
      uint32_t flags = 0;
      Steps steps;
      std::string kind = Errno(FlashQueryKind(&flags));
      steps << kind + "/" + std::to_string(flags) << Errno(FlashDriverBuffer(1)) << Errno(FlashDriverBuffer(0));
      return steps.text;
    });
  };
  EXPECT_EQ(calls(), "ENOSYS/0 0 0");  // a kernel without the flash-kind call
  chip.answerFlashKind(1);
  // The later calls show that a call with 0 gets the first answer and a call with 1 gets the
  // second.
  chip.answerDriverBuffer(EINVAL, ENOMEM);
  EXPECT_EQ(calls(), "0/1 ENOMEM EINVAL");
}

TEST_F(FlashSimulator, InjectedFaultsHitTheChosenOperationOnce) {
  chip.setAllLocks(false);
  chip.write(kBase, {0x11, 0x22});
  // The second write on mtd1 fails with EIO and the first erase on mtd1 times out; the calls
  // before and after them succeed.
  chip.failNth(OpKind::Write, 1, 2, EIO);
  chip.failNth(OpKind::Erase, 1, 1, ETIMEDOUT);
  // Only the first read of byte 1 on mtd0 is flipped: 0x22 ^ 0x80 = 0xA2 = 162, and the next read
  // gives 34 (0x22).
  chip.flipOnRead(0, 1, 0x80);
  std::string answer = Probe(root, [] {
    int fd = FlashOpen("/dev/mtd1", O_RDWR);
    Steps steps;
    for (int i = 0; i < 3; ++i) steps << Errno(FlashWrite(fd, "x", 1));
    steps << Errno(Range(fd, MEMERASE, 0, kBlock)) << Errno(Range(fd, MEMERASE, 0, kBlock));
    FlashClose(fd);
    std::vector<uint8_t> first = ReadAt("/dev/mtd0", 2);
    std::vector<uint8_t> second = ReadAt("/dev/mtd0", 2);
    return (steps << std::to_string(first[1]) << std::to_string(second[1])).text;
  });
  EXPECT_EQ(answer, "1 EIO 1 ETIMEDOUT 0 162 34");
}

TEST_F(FlashSimulator, APowerCutStopsEveryLaterUserOfTheChip) {
  chip.setAllLocks(false);
  // Operations are counted from 1 across the whole chip, so a cut at 3 stops the second write
  // after the first byte has landed.
  chip.cutPowerAt(3);  // open, write, then the second write
  std::string answer = Probe(root, [] {
    int fd = FlashOpen("/dev/mtd0", O_WRONLY);
    FlashWrite(fd, "\x01", 1);
    FlashWrite(fd, "\x02", 1);
    return std::string("survived");
  });
  EXPECT_EQ(answer, "signal 9");
  EXPECT_TRUE(chip.powerFailed());
  EXPECT_EQ(chip.read(kBase, 2), (std::vector<uint8_t>{0x01, 0xFF}));
  // The cut lasts beyond the Probe it hit: a later open on another device is stopped as well.
  EXPECT_EQ(Probe(root, [] { return Errno(FlashOpen("/dev/mtd1", O_RDONLY)); }), "signal 9");
  std::vector<std::string> journal = chip.journal();
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[1], "2 write mtd0 at 0x0 1 = 1");
  EXPECT_EQ(journal[2], "3 write mtd0 at 0x1 1 = power cut");
}

TEST_F(FlashSimulator, TheJournalRecordsEveryRequestWithItsRecord) {
  Probe(root, [] {
    int fd = FlashOpen("/dev/mtd1", O_RDWR);
    // Only mtd1's first two blocks are unlocked, so the four-block erase meets locked blocks and
    // gives EROFS.
    Range(fd, MEMUNLOCK, 0, 0x2000);
    Range(fd, MEMERASE, 0, 0x4000);
    FlashClose(fd);
    return std::string();
  });
  std::vector<std::string> journal = chip.journal();
  // The open and the two ioctls each make one line; the close adds none.
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0].substr(0, 21), "1 open /dev/mtd1 rw =");
  EXPECT_EQ(journal[1], "2 ioctl mtd1 0x40084D06 start=0x0 length=0x2000 = 0");
  EXPECT_EQ(journal[2], "3 ioctl mtd1 0x40084D02 start=0x0 length=0x4000 = -1 EROFS");
  EXPECT_EQ(chip.operations(), 3u);
}

TEST_F(FlashSimulator, DescriptorZeroIsAnOrdinaryDevice) {
  approot::RunOptions closedInput;
  // With standard input closed, the first free descriptor is 0, so the device opened here gets
  // descriptor 0.
  closedInput.closeStandardInput = true;
  chip.write(kBase, {0x42});
  std::string answer = Probe(
      root,
      [] {
        int fd = FlashOpen("/dev/mtd0", O_RDONLY);
        char byte = 0;
        FlashRead(fd, &byte, 1);
        return std::to_string(fd) + " " + std::to_string(byte);
      },
      closedInput);
  // The device still reads normally through descriptor 0: 0x42 is 66.
  EXPECT_EQ(answer, "0 66");
}

TEST_F(FlashSimulator, RefusesToRunOutsideATestRoot) {
  // Without the marker file the simulator refuses to start.
  root.remove(flashsim::kTestRootMarker);
  root.writeFile("/etc/a", "a");
  // A program linked with the simulator stops before it does anything, even
  // a copy it would not serve; a test body at its first simulated request.
  approot::RunResult program = root.run({"/bin/dd", "if=/etc/a", "of=/etc/b"});
  approot::RunResult body = root.runBody([] {
    FlashOpen("/dev/mtd0", O_RDONLY);
    return 0;
  });
  for (const approot::RunResult &result : {program, body}) {
    EXPECT_EQ(result.exitStatus, 125);
    EXPECT_NE(result.standardError.find("refusing to run outside a test root"), std::string::npos);
  }
  // dd stopped before copying, and the body's request never reached the chip.
  EXPECT_FALSE(root.exists("/etc/b"));
  EXPECT_EQ(chip.operations(), 0u);
}

TEST_F(FlashSimulator, OtherFilesPassStraightThrough) {
  root.writeFile("/etc/plain", "plain text");
  EXPECT_EQ(Probe(root,
                  [] {
                    int fd = FlashOpen("/etc/plain", O_RDONLY);
                    char text[16] = {};
                    FlashRead(fd, text, sizeof text - 1);
                    FlashClose(fd);
                    Steps steps;
                    // Descriptor 0 here is a plain standard input, not a simulated device, so
                    // MEMGETINFO on it gives ENOTTY.
                    return (steps << text << Errno(FlashIoctl(0, MEMGETINFO, text))).text;
                  }),
            "plain text ENOTTY");
  EXPECT_EQ(chip.operations(), 0u);
}

}  // namespace
