// A boot flash for updater tests: the chip of the standard or the low-end
// edition in the flash simulator, with its FIS directory and old partition
// contents, and the chip expected after partitions were rewritten.
#pragma once

#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "checksum.h"
#include "flash_layout.h"
#include "flash_test_support.h"
#include "read_whole_file.h"
#include "updater_state.h"

namespace flash_fixture {

struct Partition {
  std::string name;
  std::string image;  // image file in the patch folder
  int device;         // /dev/mtd<device>
  uint32_t offset;    // from the chip's start
  uint32_t size;
  uint32_t dataLength;
};

// Partitions in directory order; the directory partition is "FIS Directory".
struct Layout {
  uint32_t chipBase;
  uint32_t chipSize;
  uint32_t eraseBlock;
  std::vector<Partition> partitions;

  const Partition &operator[](const std::string &name) const {
    for (const Partition &partition : partitions)
      if (partition.name == name) return partition;
    throw std::out_of_range(name);
  }
};

// The standard edition in 4 KiB blocks, in flash order with no gaps.
inline Layout StandardLayout() {
  return {0xFF000000,
          0x2E000,
          0x1000,
          {{"zImage", "zImage", 1, 0x00000, 0x8000, 0x5000},
           {"rd.gz", "rd.bin", 2, 0x08000, 0x8000, 0x6000},
           {"AllLib.tgz", "AllLib.tgz", 3, 0x10000, 0x10000, 0x3000},
           {"vendor", "vendor", 4, 0x20000, 0x2000, 0x2000},
           {"veltcfg", "veltcfg", 5, 0x22000, 0x2000, 0x1000},
           {"RedBoot Config", "RedBoot Config", 6, 0x24000, 0x1000, 0x1000},
           {"RedBoot", "RedBoot.msys", 0, 0x25000, 0x8000, 0x6000},
           {"FIS Directory", "FIS Directory", 7, 0x2D000, 0x1000, 0x800}}};
}

// The low-end edition as its boot loader lays it out: 2 MiB in 64 KiB
// blocks, the table order unlike the flash order, one unused block.
inline Layout LowEndLayout() {
  return {0xFFE00000,
          0x200000,
          0x10000,
          {{"RedBoot", "RedBoot.msys", 0, 0x100000, 0x40000, 0x3A448},
           {"zImage", "zImage", 1, 0x000000, 0xD0000, 0xC5EDA},
           {"rd.gz", "rd.bin", 2, 0x140000, 0xB0000, 0xAEE2C},
           {"vendor", "vendor", 3, 0x0D0000, 0x10000, 0x10000},
           {"RedBoot Config", "RedBoot Config", 4, 0x0E0000, 0x10000, 0x10000},
           {"FIS Directory", "FIS Directory", 5, 0x1F0000, 0x10000, 0x600}}};
}

// For flashing steps called directly in a body inside the root: the
// edition's tables and the patch folder as the current folder, as the
// updater sets them up before it flashes.
inline bool EnterPatchFolder(bool lowEnd, const char *folder = updater_fixture::kPatchFolder) {
  UPDTChooseFlashLayout(lowEnd ? 1 : 0);
  if (chdir(folder) != 0) return false;
  return getcwd(gszPatchDir, sizeof gszPatchDir) != nullptr;
}

inline std::vector<uint8_t> DirectoryBytes(const Layout &layout) {
  std::vector<uint8_t> bytes;
  for (const Partition &partition : layout.partitions) {
    std::vector<uint8_t> entry = flashtest::FisEntryBytes(partition.name, layout.chipBase + partition.offset,
                                                          partition.size, partition.dataLength);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  return bytes;
}

inline const Partition &DirectoryPartition(const Layout &layout) { return layout["FIS Directory"]; }

// Old data of a partition: a pattern of its data length.
inline std::vector<uint8_t> OldData(const Layout &layout, const Partition &partition) {
  if (partition.name == "FIS Directory") return DirectoryBytes(layout);
  return flashtest::Pattern(partition.dataLength, static_cast<uint8_t>(partition.device + 1));
}

// The chip of layout with every partition's old data, every block locked.
inline flashsim::Chip InstallChip(approot::ApplianceRoot &root, const Layout &layout) {
  flashsim::Chip chip = flashtest::InstallFlashSimulator(root, {layout.chipBase, layout.chipSize, layout.eraseBlock});
  for (const Partition &partition : layout.partitions) {
    chip.setWindow(partition.device, {layout.chipBase + partition.offset, partition.size});
    chip.write(layout.chipBase + partition.offset, OldData(layout, partition));
  }
  return chip;
}

// The chip as the boot loader leaves it after power comes back: every block
// locked, each device's window where the directory on the chip places it.
inline void PowerOnAgain(flashsim::Chip &chip, const Layout &layout) {
  chip.restorePower();
  chip.setAllLocks(true);
  const Partition &directory = DirectoryPartition(layout);
  std::vector<uint8_t> table = chip.read(layout.chipBase + directory.offset, directory.size);
  for (size_t at = 0; at + 256 <= table.size() && table[at] != 0xFF; at += 256) {
    std::string name(reinterpret_cast<const char *>(&table[at]),
                     strnlen(reinterpret_cast<const char *>(&table[at]), 16));
    uint32_t base, size;
    std::memcpy(&base, &table[at + 16], 4);
    std::memcpy(&size, &table[at + 24], 4);
    for (const Partition &partition : layout.partitions)
      if (partition.name == name) chip.setWindow(partition.device, {base, size});
  }
}

// Every partition of layout saved whole in the work folder, as the chip
// before held it (read inside the root).
inline bool BackupComplete(const Layout &layout, const std::vector<uint8_t> &before) {
  for (const Partition &partition : layout.partitions) {
    std::optional<std::string> saved =
        ReadWholeFile(std::string(updater_fixture::kWorkFolder) + "/mtd_" + partition.name);
    auto first = before.begin() + partition.offset;
    if (!saved || *saved != std::string(first, first + partition.size)) return false;
  }
  return true;
}

// The lines of a manifest, and lines joined into one.
inline std::vector<std::string> ManifestLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

inline std::string JoinedLines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

inline bool EndsWithCheckLine(const std::vector<std::string> &lines) {
  return !lines.empty() && lines.back().starts_with("# crc-32 ");
}

// manifest whose last line, when it is a check line, checks the lines above
// it again: the damage done to them is then all a reader can go by.
inline std::string Rechecked(const std::string &manifest) {
  std::vector<std::string> lines = ManifestLines(manifest);
  if (!EndsWithCheckLine(lines)) return manifest;
  lines.pop_back();
  std::string text = JoinedLines(lines);
  char check[32];
  std::snprintf(check, sizeof check, "# crc-32 %08" PRIx32 "\n", UPDTCrc32(0, text.data(), text.size()));
  return text + check;
}

// manifest with the data-length field of name's line written as field (its
// check line left as it was); the line itself, with that field, once more
// right after it when twice.
inline std::string WithDataLength(const std::string &manifest, const std::string &name, const std::string &field,
                                  bool twice = false) {
  std::vector<std::string> lines;
  for (const std::string &line : ManifestLines(manifest)) {
    if (!line.ends_with(" " + name) || line.starts_with("#")) {
      lines.push_back(line);
      continue;
    }
    size_t checksumEnd = line.find(' ', line.find(' ') + 1);
    size_t dataLengthEnd = line.find(' ', checksumEnd + 1);
    std::string damaged = line.substr(0, checksumEnd + 1) + field + line.substr(dataLengthEnd);
    if (twice) lines.push_back(line);
    lines.push_back(damaged);
  }
  return JoinedLines(lines);
}

// Damages the work folder's manifest: drops the lines of the partitions
// named in drop, or keeps only its first line (and its check line, made to
// check what is left).
inline void RewriteManifest(approot::ApplianceRoot &root, const std::vector<std::string> &drop,
                            bool firstLineOnly = false) {
  const std::string path = std::string(updater_fixture::kWorkFolder) + "/manifest";
  std::vector<std::string> lines = ManifestLines(root.readFile(path)), kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool checkLine = i + 1 == lines.size() && EndsWithCheckLine(lines);
    bool dropped = (firstLineOnly && i > 0 && !checkLine);
    for (const std::string &name : drop) dropped = dropped || lines[i].ends_with(" " + name);
    if (!dropped) kept.push_back(lines[i]);
  }
  root.writeFile(path, Rechecked(JoinedLines(kept)));
}

// Rewrites the work folder's manifest as an older run wrote it: no header
// line, and no data length between a copy's CRC-32 and its name.
inline void MakeManifestOlder(approot::ApplianceRoot &root) {
  const std::string path = std::string(updater_fixture::kWorkFolder) + "/manifest";
  std::istringstream lines(root.readFile(path));
  std::string older;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("#")) continue;
    size_t checksumEnd = line.find(' ', line.find(' ') + 1);
    older += line.substr(0, checksumEnd) + line.substr(line.find(' ', checksumEnd + 1)) + "\n";
  }
  root.writeFile(path, older);
}

inline void WriteImage(approot::ApplianceRoot &root, const std::string &file, const std::vector<uint8_t> &bytes) {
  root.writeFile(std::string(updater_fixture::kPatchFolder) + "/" + file, std::string(bytes.begin(), bytes.end()));
}

// A partition as the update should leave it: its place and its data.
struct Rewritten {
  std::string name;
  uint32_t offset;
  uint32_t size;
  std::vector<uint8_t> data;
};

// The chip image expected after the partitions in rewritten were written
// (erased, then their data) and their directory entries changed, everything
// else as it was in before.
inline std::vector<uint8_t> ExpectedChip(const Layout &layout, std::vector<uint8_t> before,
                                         const std::vector<Rewritten> &rewritten) {
  const Partition &directory = DirectoryPartition(layout);
  for (const Rewritten &change : rewritten) {
    std::fill_n(before.begin() + change.offset, change.size, 0xFF);
    std::copy(change.data.begin(), change.data.end(), before.begin() + change.offset);
  }
  for (size_t i = 0; i < layout.partitions.size(); ++i) {
    for (const Rewritten &change : rewritten) {
      if (change.name != layout.partitions[i].name) continue;
      uint8_t *entry = before.data() + directory.offset + 256 * i;
      uint32_t fields[] = {layout.chipBase + change.offset, change.size, static_cast<uint32_t>(change.data.size())};
      std::memcpy(entry + 16, &fields[0], 4);
      std::memcpy(entry + 24, &fields[1], 4);
      std::memcpy(entry + 32, &fields[2], 4);
    }
  }
  return before;
}

// A single "MSys" chip: 967 blocks of 16 KiB handed out to the eight
// partitions of the standard table in table order, one after the other, as
// its driver lays them out. Partition i is "/dev/mtd<i>"; the chip answers
// system call 401 with bit 0 and has no directory of its own.
inline Layout SingleChipLayout() {
  constexpr uint32_t kBlock = 0x4000;
  struct Part {
    const char *name, *image;
    uint32_t blocks, dataLength;
  };
  const Part parts[] = {{"RedBoot", "RedBoot.msys", 16, 0x3A448},
                        {"zImage", "zImage", 64, 0xC5EDA},
                        {"rd.gz", "rd.bin", 96, 0x12C000},
                        {"AllLib.tgz", "AllLib.tgz", 736, 0x200000},
                        {"vendor", "vendor", 16, 0x10000},
                        {"veltcfg", "veltcfg", 16, 0x8000},
                        {"RedBoot Config", "RedBoot Config", 8, 0x1000},
                        {"FIS Directory", "FIS Directory", 15, 0x600}};
  Layout layout{0, 967 * kBlock, kBlock, {}};
  uint32_t offset = 0;
  int device = 0;
  for (const Part &part : parts) {
    layout.partitions.push_back({part.name, part.image, device++, offset, part.blocks * kBlock, part.dataLength});
    offset += part.blocks * kBlock;
  }
  return layout;
}

// The single chip of layout with each partition's old data (a pattern of
// its data length, the rest of the partition erased).
inline flashsim::Chip InstallSingleChip(approot::ApplianceRoot &root, const Layout &layout) {
  flashsim::Chip chip = flashtest::InstallFlashSimulator(root, {layout.chipBase, layout.chipSize, layout.eraseBlock});
  chip.answerFlashKind(0x1);
  chip.setAllLocks(false);
  for (const Partition &partition : layout.partitions) {
    chip.setWindow(partition.device, {layout.chipBase + partition.offset, partition.size});
    chip.write(layout.chipBase + partition.offset,
               flashtest::Pattern(partition.dataLength, static_cast<uint8_t>(partition.device + 1)));
    chip.setDataLength(partition.device, partition.dataLength);
  }
  return chip;
}

}  // namespace flash_fixture
