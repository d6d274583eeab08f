// Putting the single chip back from the saved copies in the work folder.
#include <syslog.h>

#include <string>
#include <vector>

#include "backup_record.h"
#include "flash_plan.h"
#include "msys_flash.h"
#include "msys_write_back.h"
#include "patch_folder.h"
#include "updater_state.h"

namespace {

constexpr int kRestoreProgressStart = 65;
constexpr int kRestoreProgressStep = 5;

// The data length partition i has on the chip before it is put back, -1
// when it is not known.
int64_t ChipDataLength(const uint32_t *blockCounts, const FISEntry *chipTable, int i, const SavedCopyRecord &record) {
  // The format leaves every partition without data.
  if (blockCounts != nullptr) return 0;
  if (chipTable != nullptr) return chipTable[i].data_length;
  // Without the table: a partition the plan did not write kept its data
  // length, and only its bytes tell whether something else changed it.
  return gPatchInfo[i].fneedupdate ? -1 : record.dataLength;
}

}  // namespace

std::vector<std::string> UPDTMSysPartitionNames(void) {
  std::vector<std::string> names;
  for (int i = 0; i < kMSysPartitions && i < gPartitionCount; ++i) names.push_back(gPatchInfo[i].name);
  return names;
}

int UPDTMSysWriteSavedCopies(const char *caller, const uint32_t *blockCounts, const FISEntry *chipTable,
                             const std::vector<SavedCopyRecord> &records) {
  if (blockCounts != nullptr && UPDTMSysFormat(blockCounts, kMSysPartitions) != 0) {
    syslog(LOG_ERR, "%s(%d): fail to resize", caller, __LINE__);
    return -1;
  }
  // A partition that does not come back does not keep the others from it.
  int result = 0;
  for (int i = 0; i < gPartitionCount && i < kMSysPartitions && i < static_cast<int>(records.size()); ++i) {
    int64_t dataLength = ChipDataLength(blockCounts, chipTable, i, records[i]);
    if (UPDTMSysPutBackPartition(caller, i, records[i], dataLength, blockCounts != nullptr) != 0) {
      result = -1;
      continue;
    }
    UPDTSetProgress(UPDATE_STAGE_FLASHING, kRestoreProgressStart + kRestoreProgressStep * i);
    syslog(LOG_ERR, "%s: Finish updating [%s]", caller, gPatchInfo[i].name);
  }
  return result;
}

int UPDTMSysRollBack(const FISEntry *table, int count, int repartitioned) {
  if (table == nullptr || count <= 0) {
    syslog(LOG_ERR, "%s(%d): parameter error ", __func__, __LINE__);
    return -1;
  }
  std::vector<SavedCopyRecord> records;
  if (UPDTBackupVouchesForDataLengths(UPDTMSysPartitionNames(), records) != 1) {
    syslog(LOG_ERR, "%s(%d): nothing was put back; the saved partitions stay in [%s]", __func__, __LINE__,
           UPDTWorkFolderPath().c_str());
    return -1;
  }
  if (repartitioned) {
    uint32_t counts[kMSysPartitions] = {};
    for (int i = 0; i < kMSysPartitions && i < count; ++i) counts[i] = UPDTMSysBlocks(table[i].size);
    return UPDTMSysWriteSavedCopies(__func__, counts, nullptr, records);
  }
  // The data lengths the chip reports now tell which partitions the update changed.
  FISEntry now[kMSysTableBytes / sizeof(FISEntry)];
  bool tableRead = UPDTMSysGetPartitionInfo(now) == kMSysPartitions;
  return UPDTMSysWriteSavedCopies(__func__, nullptr, tableRead ? now : nullptr, records);
}
