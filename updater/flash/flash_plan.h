// The flash plan: for every partition of the edition's table, where it lies,
// how large it is, how many bytes of the new image go into it and how many
// erase blocks are left over; the balancing of blocks between partitions
// when an image outgrows its partition, and the name lookups the flash paths
// share.
#pragma once

#include <cstdint>

#include "velt/mtd.h"

// One partition of the plan. A record with a null name ends a table.
struct PATCHINFO {
  const char *name;     // partition name as in the FIS directory
  const char *file;     // image file in the patch folder
  uint32_t start;       // flash address of the partition
  uint32_t datalen;     // bytes to write
  uint32_t size;        // partition size in bytes
  int32_t balance;      // erase blocks left over
  int32_t delta;        // blocks gained (+) or given away (-) by the balancing
  int32_t fneedupdate;  // 1 when the partition is to be written
};

// One partition of the edition's table and the MTD device it lives on. A
// pair with a null name ends a map.
struct PartitionDeviceMap {
  const char *name;
  const char *device;
};

// The plan holds at most 8 partitions and a zero record that ends it.
inline constexpr int kPlanRecords = 9;

// The working plan of the edition's table, its devices and the device of
// the FIS directory partition (set by UPDTChooseFlashLayout).
extern char gszDevMtdPartition[10];
extern PATCHINFO gPatchInfo[kPlanRecords];
extern PartitionDeviceMap gDevMap[kPlanRecords];
extern int gPartitionCount;  // 8 (standard) or 6 (low-end edition)
// Erase-block size of the flash, set by the planning.
extern uint32_t gEraseBlockSize;

// Fills gPatchInfo from the FIS directory, balances the blocks when an image
// no longer fits, and checks the result. 0 or -1.
int UPDTInitPatchInfo(const FISEntry *entries, int count);
// Fills record from its partition's entry and its image in the patch
// folder, if any (the image's size and marked for writing, else the entry's
// data length), at gEraseBlockSize, and logs it under caller with the name
// labelled nameLabel. Returns the blocks the partition's data needs.
int32_t UPDTFillPlanRecord(PATCHINFO &record, const FISEntry &entry, const char *caller, const char *nameLabel);
// 1 when any of the first count records has a negative balance.
int UPDTNeedResize(const PATCHINFO *records, int count);
// Moves blocks to the records with a negative balance and moves the
// partitions behind the changed ones. 0 or -1.
int ErrUPDTAdjustPartitionSize(PATCHINFO *records, int count);
// The flash the FIS directory describes: from the "zImage" partition to the
// end of the "FIS Directory" partition. 0, or -1 (logged) when the directory
// gives no such range.
int UPDTGetFlashExtent(const FISEntry *entries, int count, uint32_t *flashStart, uint32_t *flashSize);
// 1 when no two windows of the table overlap, every window lies inside
// [flashStart, flashStart + flashSize) and every partition's data fits it;
// else 0 (each fault logged).
int UPDTPlanIsSound(const PATCHINFO *records, int count, uint32_t flashStart, uint32_t flashSize);
// Balances the plan when a partition is short of blocks, then checks it
// against the flash the directory describes. 0, or -1 (logged).
int UPDTSettlePlan(const FISEntry *entries, int count);
// 1 for "veltcfg", "vendor", "RedBoot Config" and "FIS Directory" (any case).
int IsFixedPartition(const char *name);
// Index of the first entry named name (any case), or -1.
int GetIdxByName(const char *name, const FISEntry *entries, int count);
// Device path of the partition named name in gDevMap (any case), or null.
const char *SzUPDTGetDeviceByName(const char *name);
