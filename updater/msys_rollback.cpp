// Putting the single chip back from the saved copies in the work folder.
#include <syslog.h>

#include <string>

#include "fis_flash_internal.h"
#include "msys_flash.h"
#include "updater_state.h"

namespace {

constexpr int kRestoreProgressStart = 65;
constexpr int kRestoreProgressStep = 5;

}  // namespace

int UPDTMSysRollBack(const FISEntry *table, int count, int repartitioned) {
  if (table == nullptr || count <= 0) {
    syslog(LOG_ERR, "%s(%d): parameter error ", __func__, __LINE__);
    return -1;
  }
  if (repartitioned) {
    uint32_t counts[kMSysPartitions] = {};
    for (int i = 0; i < kMSysPartitions && i < count; ++i) counts[i] = UPDTMSysBlocks(table[i].size);
    if (UPDTMSysFormat(counts, kMSysPartitions) != 0) {
      syslog(LOG_ERR, "%s(%d): fail to resize", __func__, __LINE__);
      return -1;
    }
  }
  // A partition that does not come back does not keep the others from it.
  int result = 0;
  for (int i = 0; i < gPartitionCount && i < count; ++i) {
    if (UPDTRunDd(__func__, UPDTSavedCopyPath(table[i].name), "/dev/mtd" + std::to_string(i), kMSysEraseBlock) != 0) {
      result = -1;
      continue;
    }
    UPDTSetProgress(UPDATE_STAGE_FLASHING, kRestoreProgressStart + kRestoreProgressStep * i);
    syslog(LOG_ERR, "%s: Finish updating [%s]", __func__, gPatchInfo[i].name);
  }
  return result;
}
