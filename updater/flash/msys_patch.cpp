// Writing the single chip: re-partitioning when an image outgrows its
// partition, then each partition with "/bin/dd" (the chip's driver erases
// as it writes; nothing is read back).
#include <sys/stat.h>
#include <syslog.h>

#include <string>

#include "backup_record.h"
#include "fis_flash_internal.h"
#include "flash_plan.h"
#include "msys_flash.h"
#include "updater_state.h"

namespace {

constexpr int kWriteProgressStart = 65;
constexpr int kWriteProgressStep = 5;

// The 64-bit call, as the plan's: an image of 2 GiB or more still exists.
bool Exists(const char *path) {
  struct stat64 status;
  return stat64(path, &status) == 0;
}

// Balances gPatchInfo so that every image fits, and checks the result
// against the chip. 0 or -1.
int Rebalance(void) {
  syslog(LOG_ERR, "%s(%d): NEED RE-PARTITION!!", "UPDTMSysDoPatch", __LINE__);
  // A group update has no saved copies to fill the moved partitions from.
  if (gGroupUpdate) {
    for (int i = 0; i < gPartitionCount; ++i) {
      if (!Exists(gPatchInfo[i].file)) {
        syslog(LOG_ERR, "%s(%d): failed to update. [%s] does not exist", "UPDTMSysDoPatch", __LINE__,
               gPatchInfo[i].file);
        return -1;
      }
    }
  }
  if (ErrUPDTAdjustPartitionSize(gPatchInfo, gPartitionCount) != 0 ||
      UPDTPlanIsSound(gPatchInfo, gPartitionCount, 0, kMSysUnits * kMSysEraseBlock) != 1) {
    syslog(LOG_ERR, "%s(%d): fail to resize", "UPDTMSysDoPatch", __LINE__);
    return -1;
  }
  return 0;
}

// Partitions the chip into the plan's new sizes. 0 or -1; *touched is set
// once the chip may have been changed (the format erases it all, so even a
// failed partition request leaves it for the rollback).
int Repartition(int *touched) {
  uint32_t counts[kMSysPartitions] = {};
  for (int i = 0; i < kMSysPartitions; ++i) counts[i] = UPDTMSysBlocks(gPatchInfo[i].size);
  *touched = 1;
  if (UPDTMSysFormat(counts, kMSysPartitions) != 0) {
    syslog(LOG_ERR, "%s(%d): fail to resize", "UPDTMSysDoPatch", __LINE__);
    return -1;
  }
  return 0;
}

// Writes partition i from its image, or, when the patch has none, from its
// saved copy: only the blocks holding its data, since the partition may
// have given blocks away.
int WritePartition(const FISEntry &entry, int i) {
  const PATCHINFO &record = gPatchInfo[i];
  if (Exists(record.file)) return UPDTRunDd("UPDTMSysDoPatch", record.file, UPDTMSysDevicePath(i), kMSysEraseBlock);
  int64_t blocks = UPDTMSysBlocks(record.datalen);
  // A partition without data gets nothing written.
  if (blocks == 0) return 0;
  return UPDTRunDd("UPDTMSysDoPatch", UPDTSavedCopyPath(entry.name), UPDTMSysDevicePath(i), kMSysEraseBlock, blocks);
}

}  // namespace

int UPDTMSysDoPatch(const FISEntry *table, int count, int *repartitioned) {
  if (table == nullptr || count <= 0 || repartitioned == nullptr) {
    syslog(LOG_ERR, "%s(%d): parameter error ", __func__, __LINE__);
    return -1;
  }
  bool resize = UPDTNeedResize(gPatchInfo, gPartitionCount) == 1;
  if (resize && Rebalance() != 0) return -1;
  // From here on the chip may no longer hold what the backup holds: a run
  // that finds this mark puts the backup back first.
  if (!gGroupUpdate && UPDTMarkFlashingBegun() != 0) return -1;
  if (resize && Repartition(repartitioned) != 0) return -1;
  for (int i = 0; i < gPartitionCount && i < count; ++i) {
    if (!*repartitioned && !gPatchInfo[i].fneedupdate) {
      syslog(LOG_ERR, "%s: skip updating [%s]", __func__, gPatchInfo[i].name);
      continue;
    }
    if (WritePartition(table[i], i) != 0) return -1;
    UPDTSetProgress(UPDATE_STAGE_FLASHING, kWriteProgressStart + kWriteProgressStep * i);
    syslog(LOG_ERR, "%s: Finish updating [%s]", __func__, gPatchInfo[i].name);
  }
  return 0;
}
