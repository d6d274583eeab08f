// The updater run end to end on a simulated single "MSys" chip in an
// appliance root: what the tests of the single-chip path share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "flash_fixture.h"

namespace single_chip_fixture {

using namespace updater_fixture;

inline constexpr uint32_t kBlock = 0x4000;
inline constexpr const char *kRecordFile = "/.approot/progress.record";
inline constexpr const char *kRecorderInRoot = "/.approot/progress_recorder.so";

// The chip's partition sizes in blocks before any update.
inline const std::vector<uint32_t> kOldBlocks = {16, 64, 96, 736, 16, 16, 8, 15};

// An image of blocks erase blocks less a few bytes, so that its last block
// is partly used.
inline std::vector<uint8_t> Image(uint32_t blocks, uint8_t seed) {
  return flashtest::Pattern(blocks * kBlock - 100, seed);
}

struct ChipRun {
  approot::RunResult result;
  std::vector<std::string> entries;  // every progress entry, in order
  std::vector<std::string> syslog;
};

class SingleChip : public testing::Test {
 protected:
  void SetUp() override {
    WriteAppliance(root_);
    InstallUpdater(root_, UPDATER_PROGRAM);
    root_.installProgram(PROGRESS_RECORDER, kRecorderInRoot);
    chip_.emplace(flash_fixture::InstallSingleChip(root_, layout_));
  }
  void WriteImage(const std::string &partition, const std::vector<uint8_t> &bytes) {
    flash_fixture::WriteImage(root_, layout_[partition].image, bytes);
    images_[partition] = bytes;
  }
  ChipRun Run(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), kUpdaterInRoot);
    approot::RunOptions options;
    options.environment = {std::string("LD_PRELOAD=") + kRecorderInRoot};
    ChipRun run;
    run.result = root_.run(arguments, options);
    std::istringstream recorded(root_.readFileIfExists(kRecordFile).value_or(""));
    for (std::string entry; std::getline(recorded, entry);) {
      while (!entry.empty() && entry.back() == ' ') entry.pop_back();
      run.entries.push_back(entry);
    }
    run.syslog = root_.syslogMessages();
    return run;
  }
  // Partition sizes in blocks as the chip's table has them now.
  std::vector<uint32_t> Blocks() {
    std::vector<uint32_t> blocks;
    for (int device = 0; device < 8; ++device) blocks.push_back(chip_->window(device)->size / kBlock);
    return blocks;
  }
  std::vector<uint32_t> DataLengths() {
    std::vector<uint32_t> lengths;
    for (int device = 0; device < 8; ++device) lengths.push_back(chip_->dataLength(device));
    return lengths;
  }
  // After an update whose only image, "zImage", outgrew its partition: the
  // chip re-partitioned, every other partition with its old data.
  void ExpectZImageRepartitioned() {
    EXPECT_EQ(Blocks(), std::vector<uint32_t>({16, 70, 96, 730, 16, 16, 8, 15}));
    for (const flash_fixture::Partition &partition : layout_.partitions) {
      std::vector<uint8_t> expected =
          partition.name == "zImage"
              ? images_["zImage"]
              : flashtest::Pattern(partition.dataLength, static_cast<uint8_t>(partition.device + 1));
      std::vector<uint8_t> bytes = chip_->deviceBytes(partition.device);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin())) << partition.name;
    }
  }
  std::vector<std::string> DdCommands(const ChipRun &run, const char *caller) {
    std::vector<std::string> commands;
    for (const std::string &line : run.syslog)
      if (line.starts_with(caller) && line.find("command=[/bin/dd") != std::string::npos)
        commands.push_back(line.substr(line.find("[/bin/dd") + 1));
    return commands;
  }
  bool JournalHas(const std::string &text) {
    auto journal = chip_->journal();
    return std::any_of(journal.begin(), journal.end(),
                       [&](const std::string &l) { return l.find(text) != std::string::npos; });
  }
  // The journal's erases and writes of each device, from its line first on.
  std::map<int, int> ChangesByDevice(size_t first = 0) {
    std::map<int, int> changes;
    std::vector<std::string> journal = chip_->journal();
    for (size_t i = first; i < journal.size(); ++i) {
      for (int device = 0; device < 8; ++device) {
        std::string mtd = "mtd" + std::to_string(device);
        if (journal[i].find(" write " + mtd + " ") != std::string::npos ||
            journal[i].find(" ioctl " + mtd + " 0x40084D02") != std::string::npos)
          ++changes[device];
      }
    }
    return changes;
  }

  flash_fixture::Layout layout_ = flash_fixture::SingleChipLayout();
  approot::ApplianceRoot root_;
  std::optional<flashsim::Chip> chip_;
  std::map<std::string, std::vector<uint8_t>> images_;
};

}  // namespace single_chip_fixture
