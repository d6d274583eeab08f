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
bool OldTable(const std::vector<int64_t> &lengths, uint32_t *blockCounts) {
  if (lengths.size() != kMSysPartitions) return false;
  int64_t blocks = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i] <= 0 || lengths[i] % kMSysEraseBlock != 0) return false;
    blockCounts[i] = UPDTMSysBlocks(static_cast<uint64_t>(lengths[i]));
    blocks += blockCounts[i];
  }
  return blocks <= kMSysUnits;
}

}  // namespace

int UPDTMSysResumeInterruptedUpdate(void) {
  static constexpr const char *kCaller = "UPDTMSysResumeInterruptedUpdate";
  uint32_t blockCounts[kMSysPartitions] = {};
  return UPDTPutBackInterruptedUpdate(
      kCaller,
      [&] {
        std::vector<int64_t> lengths;
        return UPDTBackupVouchesFor(UPDTMSysPartitionNames(), &lengths) == 1 && OldTable(lengths, blockCounts);
      },
      [&] { return UPDTMSysWriteSavedCopies(kCaller, blockCounts) == 0; });
}
