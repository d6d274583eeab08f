// The md RAID driver's requests the SDK issues on "/dev/md%d", with the
// records they carry. MD_GET_ARRAY_INFO and the resync-state request are the
// same on every width; MD_BLKGETSIZE64 names a size_t argument, so its number
// differs between the 32-bit appliance and a 64-bit host (the kernel writes
// a 64-bit value either way).
#pragma once

#include <cstddef>
#include <cstdint>

// The md driver's array information, GET_ARRAY_INFO's record (72 bytes on
// every width).
struct MdArrayInfo {
  int32_t major_version;
  int32_t minor_version;
  int32_t patch_version;
  uint32_t ctime;
  int32_t level;  // 0, 1, 4, 5, 6, 10; -1 linear
  int32_t size;   // kilobytes used of each member
  int32_t nr_disks;
  int32_t raid_disks;
  int32_t md_minor;
  int32_t not_persistent;
  uint32_t utime;
  int32_t state;
  int32_t active_disks;
  int32_t working_disks;
  int32_t failed_disks;
  int32_t spare_disks;
  int32_t layout;
  int32_t chunk_size;
};
static_assert(sizeof(MdArrayInfo) == 72);
static_assert(offsetof(MdArrayInfo, level) == 16);
static_assert(offsetof(MdArrayInfo, size) == 20);
static_assert(offsetof(MdArrayInfo, raid_disks) == 28);

// The appliance md driver's resync state: running 0 or 1, blocks done and
// in total.
struct MdResyncState {
  int32_t running;
  int32_t done;
  int32_t total;
};
static_assert(sizeof(MdResyncState) == 12);

namespace md_request {

// The Linux _IOC encoding: direction in bits 30-31, argument size in 16-29,
// type in 8-15 and number in 0-7.
constexpr uint32_t kRead = 2u;
constexpr uint32_t encode(uint32_t direction, uint32_t type, uint32_t number, uint32_t argumentSize) {
  return (direction << 30) | (argumentSize << 16) | (type << 8) | number;
}

}  // namespace md_request

inline constexpr uint32_t MD_GET_ARRAY_INFO = md_request::encode(md_request::kRead, 9, 0x11, sizeof(MdArrayInfo));
inline constexpr uint32_t MD_BLKGETSIZE64 = md_request::encode(md_request::kRead, 0x12, 114, sizeof(size_t));
inline constexpr uint32_t MD_VENDOR_RESYNC_STATE =
    md_request::encode(md_request::kRead, 9, 0x60, sizeof(MdResyncState));

static_assert(MD_GET_ARRAY_INFO == 0x80480911u);
static_assert(MD_VENDOR_RESYNC_STATE == 0x800C0960u);
static_assert(MD_BLKGETSIZE64 == (sizeof(size_t) == 4 ? 0x80041272u : 0x80081272u));
