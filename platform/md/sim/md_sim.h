// The md array simulator as tests see it: each array "/dev/md<n>" is one
// record file "/.approot/md/md<n>" (fixed-width, little-endian, the same for
// the host and the 32-bit arm build), and every request is appended to
// "/.approot/md/journal". A device path without a record does not exist
// (ENOENT). The member tree under "/sys/block/md<n>/md/" is a plain fixture.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mdsim {

inline constexpr const char *kFolder = "/.approot/md";
inline constexpr const char *kTestRootMarker = "/.approot/test-root";
inline constexpr uint32_t kArrayMagic = 0x5344494Du;  // "MIDS"

// The errno each request fails with (0: it answers).
enum Request : int { kArrayInfo = 0, kDeviceSize = 1, kResyncState = 2 };
inline constexpr int kRequests = 3;

struct ArrayRecord {
  uint32_t magic = kArrayMagic;
  int32_t level = 1;          // md level: 0, 1, 5, 6; -1 linear
  int32_t sizeKilobytes = 0;  // per member, as the driver reports it
  int32_t raidDisks = 2;
  uint64_t deviceBytes = 0;       // the block device's size
  int32_t resync[3] = {0, 0, 0};  // running, done, total
  int32_t errors[kRequests] = {0, 0, 0};
};
static_assert(sizeof(ArrayRecord) == 48);
static_assert(offsetof(ArrayRecord, deviceBytes) == 16);

// An inactive md node answers GET_ARRAY_INFO with ENODEV; a stock md driver
// does not know the resync-state request (ENOTTY).
inline ArrayRecord InactiveNode() {
  ArrayRecord record;
  record.errors[kArrayInfo] = ENODEV;
  return record;
}

// Writes the record of "/dev/md<number>" into folder (the simulator folder
// as the caller sees it), and reads the journal lines back.
void WriteArray(const std::filesystem::path &folder, int number, const ArrayRecord &record);
std::vector<std::string> Journal(const std::filesystem::path &folder);

}  // namespace mdsim
