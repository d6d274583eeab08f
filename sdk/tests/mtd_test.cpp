/*
 * Tests the flash partition calls against a simulated chip installed in a throwaway appliance
 * root. The fixture builds one 32 KiB chip split into a 16 KiB data partition (mtd1) and a 16 KiB
 * directory partition (mtd7) that holds 256-byte directory entries. Each test prepares the chip's
 * bytes, locks or kernel answers, then runs the calls inside Probe, which returns the string the
 * body builds. It then checks that string against the chip's state and the syslog lines.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "flash_test_support.h"
#include "velt/mtd.h"

namespace {

using approot::ApplianceRoot;
using flashtest::Probe;

// The chip's base address; kBlock is its 4 KiB erase block, so each 16 KiB partition has 4 blocks.
constexpr uint32_t kBase = 0xFFE00000;
constexpr uint32_t kBlock = 0x1000;
constexpr int kDirectoryDevice = 7;
constexpr int kDataDevice = 1;

// A 32 KiB chip: a data partition (mtd1) and a directory partition (mtd7)
// of 4 blocks each.
class MtdAccess : public ::testing::Test {
 protected:
  // The chip spans kBase to kBase + 0x8000; mtd1 covers its first 0x4000 bytes and mtd7 covers the
  // rest.
  MtdAccess() : chip(flashtest::InstallFlashSimulator(root, {kBase, 0x8000, kBlock})) {
    chip.setWindow(kDataDevice, {kBase, 0x4000});
    chip.setWindow(kDirectoryDevice, {kBase + 0x4000, 0x4000});
  }

  // Writes entries named "p0", "p1", ... at the start of the directory, then
  // an 0xFF byte unless terminated is false (the entries then fill it).
  void WriteDirectory(int entries, bool terminated = true) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < entries; ++i) {
      // Entry i points at block i with one block's length, and its last field i shows up as
      // data_length (p7 reads back 7).
      std::vector<uint8_t> entry = flashtest::FisEntryBytes("p" + std::to_string(i), kBase + i * kBlock, kBlock, i);
      bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    if (!terminated) {
      while (bytes.size() < 0x4000) bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + 256);
      bytes.resize(0x4000);
    }
    // The directory starts at the first byte of the mtd7 window.
    chip.write(kBase + 0x4000, bytes);
  }

  // Matches a substring anywhere in any syslog line, since the logged lines carry more text than
  // the tests check.
  bool Logged(const std::string &text) {
    for (const std::string &line : root.syslogMessages())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  ApplianceRoot root;
  flashsim::Chip chip;
};

std::string PartitionInfo(void *buffer, int size) {
  // Starts at -7 so that a call which never sets the byte count shows -7 in the result.
  int bytes = -7;
  int count = VELTMTDGetPartitionInfo("/dev/mtd7", buffer, size, &bytes);
  return std::to_string(count) + " " + std::to_string(bytes);
}

TEST_F(MtdAccess, ReadsTheDirectoryUpToTheErasedEntry) {
  struct Case {
    int entries;
    int bufferEntries;  // -1: count only
    const char *answer;
    const char *logged;
  };
  // With eight entries, a count-only call reports 8 entries of 2048 bytes (8 × 256). A buffer of
  // seven entries holds only 1792 bytes, so the call returns -1 and leaves the byte count at -7.
  const Case cases[] = {
      {0, -1, "0 0", nullptr},
      {0, 1, "0 0", nullptr},
      {8, -1, "8 2048", nullptr},
      {8, 8, "8 2048", nullptr},
      {8, 7, "-1 -7", "not enough memory"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries into " + std::to_string(c.bufferEntries));
    WriteDirectory(c.entries);
    std::string answer = Probe(root, [&] {
      if (c.bufferEntries < 0) return PartitionInfo(nullptr, 0);
      std::vector<FISEntry> buffer(c.bufferEntries);
      std::string result = PartitionInfo(buffer.data(), c.bufferEntries * 256);
      if (c.entries == 8 && c.bufferEntries == 8)
        result += std::string(" ") + buffer[7].name + " " + std::to_string(buffer[7].data_length);
      return result;
    });
    // Only the prefix is compared, because the full-buffer case appends the last entry's name and
    // length.
    EXPECT_EQ(answer.substr(0, std::strlen(c.answer)), c.answer);
    if (c.entries == 8 && c.bufferEntries == 8) {
      EXPECT_EQ(answer, "8 2048 p7 7");
    }
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged));
    }
  }
}

TEST_F(MtdAccess, ADirectoryWithoutAnErasedEntryFailsAtTheShortRead) {
  // A single entry repeated through the whole directory gives the reader no end mark, so it runs
  // to the end of the partition and fails with a short read.
  WriteDirectory(1, false);
  EXPECT_EQ(Probe(root, [] { return PartitionInfo(nullptr, 0); }), "-1 -7");
  EXPECT_TRUE(Logged("failed to read from /dev/mtd7"));
}

TEST_F(MtdAccess, RefusesBadArguments) {
  std::string answer = Probe(root, [] {
    FISEntry entry{};
    int bytes = 0;
    mtd_info_user info{};
    MTDFISEntryInfo request{};
    std::string results;
    // Each call gets a null path or output, a size of zero with a buffer, a size without a buffer,
    // or a device-info size of 31, one below the 32 passed in the null-path call.
    for (int result :
         {VELTMTDGetPartitionInfo(nullptr, nullptr, 0, &bytes),
          VELTMTDGetPartitionInfo("/dev/mtd7", nullptr, 0, nullptr),
          VELTMTDGetPartitionInfo("/dev/mtd7", &entry, 0, &bytes),
          VELTMTDGetPartitionInfo("/dev/mtd7", nullptr, 256, &bytes), VELTMTDGetDeviceInfo("/dev/mtd7", &info, 31),
          VELTMTDGetDeviceInfo(nullptr, &info, 32), VELTMTDErasePartition(nullptr), VELTMTDILock(nullptr, 1),
          VELTMTDModifyPartitionSize(nullptr, 0, 0), VELTMTDModifyFISEntry("/dev/mtd7", nullptr),
          VELTMTDModifyFISEntry(nullptr, &request)})
      results += std::to_string(result);
    return results;
  });
  EXPECT_EQ(answer, "-1-1-1-1-1-1-1-1-1-1-1");
  // No call may touch the chip; argument checks must fail before any device access.
  EXPECT_EQ(chip.operations(), 0u);
  EXPECT_TRUE(Logged("VELTMTDGetDeviceInfo("));
  EXPECT_TRUE(Logged("parameter error"));
}

TEST_F(MtdAccess, ReportsTheDeviceGeometry) {
  std::string answer = Probe(root, [] {
    mtd_info_user info{};
    int result = VELTMTDGetDeviceInfo("/dev/mtd7", &info, sizeof info);
    return std::to_string(result) + " " + std::to_string(info.size) + " " + std::to_string(info.erasesize);
  });
  // mtd7's window is 0x4000 = 16384 bytes, and its erase size is kBlock, 4096.
  EXPECT_EQ(answer, "0 16384 4096");
  EXPECT_EQ(Probe(root,
                  [] {
                    mtd_info_user info{};
                    return std::to_string(VELTMTDGetDeviceInfo("/dev/mtd4", &info, sizeof info));
                  }),
            "-1");
  // mtd4 has no window on the simulated chip, so opening it fails with errno 6 (ENXIO).
  EXPECT_TRUE(Logged("fail to open mtd device, errno = 6"));
}

TEST_F(MtdAccess, LocksUnlocksAndErasesWholePartitions) {
  chip.setAllLocks(false);
  chip.write(kBase, flashtest::Pattern(0x8000, 1));
  // The directory is copied before any step, to show later that erasing mtd1 leaves mtd7
  // untouched.
  std::vector<uint8_t> directoryBefore = chip.deviceBytes(kDirectoryDevice);
  struct Step {
    const char *what;
    // Captureless lambdas convert to this plain function pointer.
    int (*run)();
    int result;
    bool locked;
  };
  // Steps run in order, and each one starts from the locks the step before it left. Mode 1 locks
  // and mode 2 unlocks, and erasing while locked fails with errno 30 (EROFS).
  const Step steps[] = {
      {"lock 1 locks", [] { return VELTMTDILock("/dev/mtd1", 1); }, 0, true},
      {"erase of a locked partition fails", [] { return VELTMTDErasePartition("/dev/mtd1"); }, -1, true},
      {"lock 2 unlocks", [] { return VELTMTDILock("/dev/mtd1", 2); }, 0, false},
      {"lock partition", [] { return VELTMTDLockPartition("/dev/mtd1"); }, 0, true},
      {"unlock partition", [] { return VELTMTDUnlockPartition("/dev/mtd1"); }, 0, false},
      {"erase", [] { return VELTMTDErasePartition("/dev/mtd1"); }, 0, false},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(Probe(root, [&] { return std::to_string(step.run()); }), std::to_string(step.result));
    // The first block and the fourth (0x3000) show that the whole partition changes, not just its
    // first block.
    EXPECT_EQ(chip.locked(kBase), step.locked);
    EXPECT_EQ(chip.locked(kBase + 0x3000), step.locked);
  }
  EXPECT_TRUE(Logged("Could not erase MTD device: /dev/mtd1, errno = 30"));
  EXPECT_EQ(chip.deviceBytes(kDataDevice), std::vector<uint8_t>(0x4000, 0xFF));
  EXPECT_EQ(chip.deviceBytes(kDirectoryDevice), directoryBefore);
  EXPECT_FALSE(chip.locked(kBase + 0x4000));
}

TEST_F(MtdAccess, MovesPartitionsAndRewritesEntriesThroughTheDriver) {
  WriteDirectory(3);
  std::string answer = Probe(root, [] {
    MTDFISEntryInfo change{"p1", kBase + 0x2000, 0x2000, 0x1234};
    MTDFISEntryInfo unknown{"zImage", 0, 0, 0};
    // Moving mtd1 to kBase + 0x1000 fits inside the chip, but a start of kBase + 0x7000 with
    // 0x2000 bytes would end 0x1000 past the chip, so the driver refuses it with errno 22.
    std::string results = std::to_string(VELTMTDModifyPartitionSize("/dev/mtd1", kBase + 0x1000, 0x2000));
    results += " " + std::to_string(VELTMTDModifyPartitionSize("/dev/mtd1", kBase + 0x7000, 0x2000));
    results += " " + std::to_string(VELTMTDModifyFISEntry("/dev/mtd7", &change));
    // No "zImage" entry is in the directory, so this rewrite fails with errno 2 (ENOENT).
    results += " " + std::to_string(VELTMTDModifyFISEntry("/dev/mtd7", &unknown));
    return results;
  });
  EXPECT_EQ(answer, "0 -1 0 -1");
  EXPECT_EQ(chip.window(kDataDevice), (flashsim::Window{kBase + 0x1000, 0x2000}));
  EXPECT_TRUE(Logged("Failed to set the mtd info of /dev/mtd1 by ioctl, errno = 22"));
  EXPECT_TRUE(Logged("VELTMTDModifyFISEntry: Failed to set the mtd info of /dev/mtd7 by ioctl, errno = 2"));
  // p1 is the second entry, 256 bytes into the directory.
  std::vector<uint8_t> entry = chip.read(kBase + 0x4000 + 256, 256);
  std::vector<uint8_t> expected = flashtest::FisEntryBytes("p1", kBase + 0x2000, 0x2000, 0x1234);
  std::memcpy(expected.data() + 20, entry.data() + 20, 4);  // the memory base stays
  EXPECT_EQ(entry, expected);
}

TEST_F(MtdAccess, TellsTheSingleChipFlashByTheKernelsAnswer) {
  struct Case {
    uint32_t flags;
    int error;
    const char *answer;
  };
  // The kernel's answer counts only when it returns no error, and then only bit 0 decides: flags 1
  // and 3 give 1, flag 2 gives 0. ENOSYS, or EPERM even with flag 1, gives 0.
  for (const Case &c : {Case{0, ENOSYS, "0"}, Case{1, 0, "1"}, Case{2, 0, "0"}, Case{3, 0, "1"}, Case{1, EPERM, "0"}}) {
    SCOPED_TRACE(std::to_string(c.flags) + "/" + std::to_string(c.error));
    chip.answerFlashKind(c.flags, c.error);
    EXPECT_EQ(Probe(root, [] { return std::to_string(VELTMTDIsMSysDevice()); }), c.answer);
  }
}

TEST_F(MtdAccess, WorksWithStandardInputClosed) {
  WriteDirectory(2);
  // With standard input closed, descriptor 0 is free to be reused, yet the two-entry directory
  // must still read back as 2 entries of 512 bytes.
  approot::RunOptions closedInput;
  closedInput.closeStandardInput = true;
  EXPECT_EQ(Probe(
                root, [] { return PartitionInfo(nullptr, 0); }, closedInput),
            "2 512");
}

}  // namespace
