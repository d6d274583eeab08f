// What the simulated chip's journal tells of a single-chip update run by
// the real updater: the request numbers a cut is armed at.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace single_chip_journal {

// The request number a journal line begins with (0 for none).
inline uint64_t RequestOf(const std::string &line) { return std::strtoull(line.c_str(), nullptr, 10); }

// An update whose only image, "zImage", fits: its writes of "zImage", and
// the requests of its rollback (from its first request on mtd0 after them
// to its last on the chip). It never writes any other partition.
struct InPlaceRun {
  std::vector<uint64_t> zImageWrites, rollback;

  explicit InPlaceRun(const std::vector<std::string> &journal) {
    for (const std::string &line : journal) {
      uint64_t request = RequestOf(line);
      bool onChip = line.find("mtd") != std::string::npos;
      if (request == 0 || !onChip) continue;
      if (!rollback.empty() || (!zImageWrites.empty() && line.find("mtd0") != std::string::npos))
        rollback.push_back(request);
      else if (line.find(" write mtd1 ") != std::string::npos)
        zImageWrites.push_back(request);
    }
  }
  uint64_t MidZImage() const { return zImageWrites.empty() ? 0 : zImageWrites[zImageWrites.size() / 2]; }
  uint64_t MidRollback() const { return rollback.empty() ? 0 : rollback[rollback.size() / 2]; }
};

}  // namespace single_chip_journal
