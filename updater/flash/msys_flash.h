// The update of a single flash chip of the "MSys" kind (no FIS directory):
// its driver behind "/dev/mtd0" keeps a table of eight partitions laid out
// one after the other, partition i being the device "/dev/mtd<i>".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backup_record.h"
#include "update_progress.h"
#include "velt/mtd.h"

// Geometry of the chip: erase blocks of 16 KiB, 967 of them to hand out.
inline constexpr uint32_t kMSysEraseBlock = 0x4000;
inline constexpr int kMSysUnits = 967;
inline constexpr int kMSysPartitions = 8;
// Room for the chip's table read as directory entries.
inline constexpr int kMSysTableBytes = 2048;

// Erase blocks that bytes take up.
constexpr uint32_t UPDTMSysBlocks(uint64_t bytes) {
  return static_cast<uint32_t>((bytes + kMSysEraseBlock - 1) / kMSysEraseBlock);
}

// The whole update on such a chip; sets *stage itself. Returns the result
// code (UpgradeResult): 0, 15, 17, 18, 19 or 20. A failed rollback keeps the
// work folder "b@ckup" (its path logged).
int UPDTMSysUpdate(UpdateStage *stage);

// Reads the chip's table into table (kMSysTableBytes, zeroed first): entry i
// is named after plan record i and holds partition i's size, data length and
// place (the sizes of the partitions before it). A data length past the
// partition's size is taken as the size (logged), so that the plan, the
// backup and every restore see what the partition can hold. 8, or -1.
int UPDTMSysGetPartitionInfo(FISEntry *table);
// Fills gPatchInfo from the chip's table and the images in the patch
// folder, and checks that the plan (balanced on a copy where an image
// outgrows its partition) fits the chip without overlaps. 0, or -1 before
// anything was written. A plan of fewer than eight records (the low-end
// edition's table) does not describe the chip's eight partitions: -1.
int UPDTMSysInitPatchInfo(const FISEntry *table, int count);
// Writes the planned partitions, re-partitioning the chip first when an
// image outgrows its partition (*repartitioned is then set). 0 or -1.
int UPDTMSysDoPatch(const FISEntry *table, int count, int *repartitioned);
// Formats the chip into 967 units and partitions it into the eight block
// counts (count must be 8). 0 or -1.
int UPDTMSysFormat(const uint32_t *blockCounts, int count);
// Writes back the saved copy of every partition the update changed,
// re-partitioning the chip as it was first when it was re-partitioned; a
// partition is left alone when it reads back as its copy with the data
// length it had before. 0, or -1 (nothing touched when the manifest does
// not vouch for every copy).
int UPDTMSysRollBack(const FISEntry *table, int count, int repartitioned);
// Before an update reads the chip's table: when the work folder holds the
// flashing mark of an interrupted update, puts the saved copies back and
// removes the work folder: onto the chip re-partitioned as the copies'
// lengths give it when its table gives other sizes, else in place as the
// rollback does. 0 to go on; 15 for a group update, or a backup its
// manifest does not vouch for, and 18 when the chip's table cannot be read
// (nothing touched, everything kept); 20 when some partition did not come
// back (everything kept).
int UPDTMSysResumeInterruptedUpdate(void);

// "/dev/mtd<partition>".
std::string UPDTMSysDevicePath(int partition);
// The names of the chip's eight partitions, as their saved copies have them.
std::vector<std::string> UPDTMSysPartitionNames(void);
// Puts back the saved copy of every partition as records (in table order)
// have it, formatting and partitioning the chip into blockCounts first when
// it is not null; chipTable is the chip's table as it stands otherwise (null
// when it could not be read: a partition the plan wrote is then written
// back, any other only where its bytes differ from its copy). A partition
// that holds its copy with its recorded data length is left alone, yet
// reported as done. Goes on past a partition that fails. 0 or -1
// (logged under caller).
int UPDTMSysWriteSavedCopies(const char *caller, const uint32_t *blockCounts, const FISEntry *chipTable,
                             const std::vector<SavedCopyRecord> &records);
