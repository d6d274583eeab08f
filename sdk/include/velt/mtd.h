// Access to the boot flash partitions: the RedBoot FIS directory, erase,
// lock and unlock of whole partitions, the flash driver's requests that move
// a partition or rewrite one directory entry, and the flash-kind query.
// Every function logs its failures to syslog (LOG_ERR) and answers 0 or -1
// (an entry count for the directory read); none sets the library error code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flash/mtd_requests.h"  // mtd_info_user

// One RedBoot FIS directory entry as stored on flash: 256 bytes,
// little-endian, the same layout on every build.
struct FISEntry {
  char name[16];  // NUL-terminated
  uint32_t flash_base;
  uint32_t mem_base;
  uint32_t size;
  uint32_t entry_point;
  uint32_t data_length;
  uint8_t reserved[212];
  uint32_t desc_cksum;
  uint32_t file_cksum;
};
static_assert(sizeof(FISEntry) == 256);
static_assert(offsetof(FISEntry, flash_base) == 16);
static_assert(offsetof(FISEntry, mem_base) == 20);
static_assert(offsetof(FISEntry, size) == 24);
static_assert(offsetof(FISEntry, entry_point) == 28);
static_assert(offsetof(FISEntry, data_length) == 32);
static_assert(offsetof(FISEntry, reserved) == 36);
static_assert(offsetof(FISEntry, desc_cksum) == 248);
static_assert(offsetof(FISEntry, file_cksum) == 252);

// The request by which the flash driver rewrites the FIS entry of one
// partition, found by name.
struct MTDFISEntryInfo {
  char name[16];  // at most 15 characters and NUL
  uint32_t flash_base;
  uint32_t size;
  uint32_t data_length;
};
static_assert(sizeof(MTDFISEntryInfo) == 28);
static_assert(offsetof(MTDFISEntryInfo, flash_base) == 16);

// Reads the FIS directory on device. With a null buffer and a size of 0 it
// only counts; *byteCount receives the bytes the entries occupy. Returns the
// entry count or -1.
int VELTMTDGetPartitionInfo(const char *device, void *buffer, int bufferSize, int *byteCount);
// MEMGETINFO into buffer (at least sizeof(mtd_info_user) bytes).
int VELTMTDGetDeviceInfo(const char *device, void *buffer, int bufferLength);
// Erases the whole device.
int VELTMTDErasePartition(const char *device);
// lock 1 locks the whole device, any other value unlocks it.
int VELTMTDILock(const char *device, int lock);
int VELTMTDLockPartition(const char *device);
int VELTMTDUnlockPartition(const char *device);
// Moves and resizes the partition of device in the flash driver.
int VELTMTDModifyPartitionSize(const char *device, uint32_t start, uint32_t size);
// Rewrites one FIS entry through the driver of the FIS directory device.
int VELTMTDModifyFISEntry(const char *fisDevice, const MTDFISEntryInfo *info);
// 1 when the flash is a single chip of the "MSys" kind, else 0.
int VELTMTDIsMSysDevice(void);
