// An interrupted update of the single chip is put back as the saved table
// gives it: the saved copies are whole partitions, so their lengths, in
// table order, are the chip's old sizes.
#include <string>
#include <vector>

#include "backup_record.h"
#include "interrupted_update.h"
#include "msys_flash.h"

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

// Whether the chip is partitioned into blockCounts now, with its table in
// table. A table that cannot be read counts as partitioned otherwise.
bool PartitionedAs(const uint32_t *blockCounts, FISEntry *table) {
  if (UPDTMSysGetPartitionInfo(table) != kMSysPartitions) return false;
  for (int i = 0; i < kMSysPartitions; ++i)
    if (table[i].size != blockCounts[i] * kMSysEraseBlock) return false;
  return true;
}

}  // namespace

int UPDTMSysResumeInterruptedUpdate(void) {
  static constexpr const char *kCaller = "UPDTMSysResumeInterruptedUpdate";
  uint32_t blockCounts[kMSysPartitions] = {};
  std::vector<SavedCopyRecord> records;
  return UPDTPutBackInterruptedUpdate(
      kCaller,
      [&] {
        return UPDTBackupVouchesForDataLengths(UPDTMSysPartitionNames(), records) == 1 &&
               OldTable(records, blockCounts);
      },
      [&] {
        // Only an update that re-partitioned the chip needs it formatted
        // again: any other put back in place leaves alone what it never wrote.
        FISEntry table[kMSysTableBytes / sizeof(FISEntry)];
        if (PartitionedAs(blockCounts, table)) return UPDTMSysWriteSavedCopies(kCaller, nullptr, table, records) == 0;
        return UPDTMSysWriteSavedCopies(kCaller, blockCounts, nullptr, records) == 0;
      });
}
