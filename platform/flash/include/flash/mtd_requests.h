// The MTD character-device requests of the appliance's flash: the standard
// Linux ones and the vendor driver's own (type 'M', numbers 0x16 to 0x1A),
// with the records they carry. The numbers are fixed values of the 32-bit
// appliance kernel, so they are spelled out here rather than derived from
// pointer or record sizes of whatever machine compiles this.
#pragma once

#include <cstddef>
#include <cstdint>

// Device information returned by MEMGETINFO (the layout of the Linux record).
struct mtd_info_user {
  uint8_t type;
  uint32_t flags;
  uint32_t size;       // bytes of the device
  uint32_t erasesize;  // bytes of one erase block
  uint32_t writesize;
  uint32_t oobsize;
  uint64_t padding;
};
static_assert(sizeof(mtd_info_user) == 32);
static_assert(offsetof(mtd_info_user, size) == 8);
static_assert(offsetof(mtd_info_user, erasesize) == 12);

// A byte range of a device: MEMERASE, MEMLOCK and MEMUNLOCK.
struct erase_info_user {
  uint32_t start;
  uint32_t length;
};
static_assert(sizeof(erase_info_user) == 8);

// Place and size of the partition the vendor request 0x16 is issued on.
struct MTDPartitionWindow {
  uint32_t start;
  uint32_t size;
};
static_assert(sizeof(MTDPartitionWindow) == 8);

// One partition of the single-chip table read by the vendor request 0x1A.
struct MTDChipPartition {
  uint32_t size;
  uint32_t data_length;
};
inline constexpr int kMTDChipPartitions = 8;
static_assert(sizeof(MTDChipPartition) * kMTDChipPartitions == 64);

namespace mtd_request {

// The Linux _IOC encoding: direction in bits 30-31, argument size in 16-29,
// type in 8-15 and number in 0-7.
constexpr uint32_t kWrite = 1u;
constexpr uint32_t kRead = 2u;
constexpr uint32_t encode(uint32_t direction, uint32_t number, uint32_t argumentSize) {
  return (direction << 30) | (argumentSize << 16) | (uint32_t{'M'} << 8) | number;
}

}  // namespace mtd_request

inline constexpr uint32_t MEMGETINFO = mtd_request::encode(mtd_request::kRead, 0x01, 32);
inline constexpr uint32_t MEMERASE = mtd_request::encode(mtd_request::kWrite, 0x02, 8);
inline constexpr uint32_t MEMLOCK = mtd_request::encode(mtd_request::kWrite, 0x05, 8);
inline constexpr uint32_t MEMUNLOCK = mtd_request::encode(mtd_request::kWrite, 0x06, 8);
// Moves and resizes the partition of the device it is issued on ({start, size}).
inline constexpr uint32_t MTD_VENDOR_SET_PARTITION = mtd_request::encode(mtd_request::kWrite, 0x16, 8);
// Rewrites one FIS directory entry (MTDFISEntryInfo, 28 bytes), on the directory's device.
inline constexpr uint32_t MTD_VENDOR_SET_FIS_ENTRY = mtd_request::encode(mtd_request::kWrite, 0x17, 28);
// Formats the single chip into as many units as the plain argument value says.
inline constexpr uint32_t MTD_VENDOR_FORMAT_CHIP = mtd_request::encode(mtd_request::kWrite, 0x18, 4);
// Partitions the single chip: the argument points at 8 block counts (32 bytes).
inline constexpr uint32_t MTD_VENDOR_PARTITION_CHIP = mtd_request::encode(mtd_request::kWrite, 0x19, 4);
// Reads the single-chip table: the argument points at 8 MTDChipPartition (64 bytes).
inline constexpr uint32_t MTD_VENDOR_READ_CHIP_TABLE = mtd_request::encode(mtd_request::kRead, 0x1A, 4);

static_assert(MEMGETINFO == 0x80204D01u);
static_assert(MEMERASE == 0x40084D02u);
static_assert(MEMLOCK == 0x40084D05u);
static_assert(MEMUNLOCK == 0x40084D06u);
static_assert(MTD_VENDOR_SET_PARTITION == 0x40084D16u);
static_assert(MTD_VENDOR_SET_FIS_ENTRY == 0x401C4D17u);
static_assert(MTD_VENDOR_FORMAT_CHIP == 0x40044D18u);
static_assert(MTD_VENDOR_PARTITION_CHIP == 0x40044D19u);
static_assert(MTD_VENDOR_READ_CHIP_TABLE == 0x80044D1Au);

// System calls of the appliance's own kernel.
inline constexpr long kSyscallFlashKind = 401;     // fills a u32 of flash flags
inline constexpr long kSyscallDriverBuffer = 405;  // 1 allocates, 0 frees the driver's buffer
// Flash flag: a single chip of the "MSys" kind without a FIS directory.
inline constexpr uint32_t kFlashKindMSys = 0x1;
