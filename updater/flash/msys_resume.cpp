// An interrupted update of the single chip is put back as the saved table
// gives it: the saved copies are whole partitions, so their lengths, in
// table order, are the chip's old sizes.
#include <string>
#include <vector>

#include "backup_record.h"
#include "interrupted_update.h"
#include "msys_flash.h"
#include "upgrade_result.h"

namespace {

// The block counts of the chip's old table from the saved copies' lengths:
// false when they do not describe a table of whole blocks the chip holds.
bool OldTable(const std::vector<SavedCopyRecord> &records, uint32_t *blockCounts) {
  if (records.size() != kMSysPartitions) return false;
  int64_t blocks = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].length <= 0 || records[i].length % kMSysEraseBlock != 0) return false;
    blockCounts[i] = UPDTMSysBlocks(static_cast<uint64_t>(records[i].length));
    blocks += blockCounts[i];
  }
  return blocks <= kMSysUnits;
}

// Whether the chip's table gives it the partition sizes of blockCounts.
bool PartitionedAs(const uint32_t *blockCounts, const FISEntry *table) {
  for (int i = 0; i < kMSysPartitions; ++i)
    if (table[i].size != blockCounts[i] * kMSysEraseBlock) return false;
  return true;
}

}  // namespace

int UPDTMSysResumeInterruptedUpdate(void) {
  static constexpr const char *kCaller = "UPDTMSysResumeInterruptedUpdate";
  uint32_t blockCounts[kMSysPartitions] = {};
  std::vector<SavedCopyRecord> records;
  FISEntry table[kMSysTableBytes / sizeof(FISEntry)];
  return UPDTPutBackInterruptedUpdate(
      kCaller,
      [&] {
        if (UPDTBackupVouchesForDataLengths(UPDTMSysPartitionNames(), records) != 1 || !OldTable(records, blockCounts))
          return UPGRADE_ERR_BACKUP;
        // Only the chip's table tells whether the interrupted update
        // re-partitioned it: without it, formatting could erase what the
        // update never wrote, so everything waits for the next run.
        return UPDTMSysGetPartitionInfo(table) == kMSysPartitions ? UPGRADE_SUCCESS : UPGRADE_ERR_PARTITION_TABLE;
      },
      [&] {
        // Only an update that re-partitioned the chip needs it formatted
        // again: any other put back in place leaves alone what it never wrote.
        if (PartitionedAs(blockCounts, table)) return UPDTMSysWriteSavedCopies(kCaller, nullptr, table, records) == 0;
        return UPDTMSysWriteSavedCopies(kCaller, blockCounts, nullptr, records) == 0;
      });
}
