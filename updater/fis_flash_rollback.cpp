// Putting the saved partitions back after a failed update: the old place
// and size in the driver, unlock, erase, the saved copy, the old entry.
#include <syslog.h>

#include "fis_flash.h"
#include "fis_flash_internal.h"
#include "flash_plan.h"
#include "updater_state.h"

namespace {

constexpr int kRestoreBlockSize = 131072;

// Finds the old entry by the record's name in the given directory. It then sets the device back to
// that entry's base and size before unlocking and erasing, so the erase covers the old extent.
// Each step's failure is logged and returns -1 at once.
int RestorePartition(int index, const PATCHINFO &record, const FISEntry *entries, int count) {
  int old = GetIdxByName(record.name, entries, count);
  if (old < 0) {
    syslog(LOG_ERR, "%s(%d): get idx of partition %d [%s] fail", "UPDTRollBack", __LINE__, index, record.name);
    return -1;
  }
  const FISEntry &entry = entries[old];
  const char *device = SzUPDTGetDeviceByName(record.name);
  if (device == nullptr) {
    syslog(LOG_ERR, "%s(%d): fail to get device path", "UPDTRollBack", __LINE__);
    return -1;
  }
  if (VELTMTDModifyPartitionSize(device, entry.flash_base, entry.size) < 0) {
    syslog(LOG_ERR, "%s: VELTMTDModifyPartitionSize() fail", "UPDTRollBack");
    return -1;
  }
  if (VELTMTDUnlockPartition(device) < 0) {
    syslog(LOG_ERR, "%s: unlock [%s] fail", "UPDTRollBack", device);
    return -1;
  }
  syslog(LOG_ERR, "%s:%d(%s) VELTMTDErasePartition(%s)...", "updater", __LINE__, "UPDTRollBack", device);
  if (VELTMTDErasePartition(device) < 0) {
    syslog(LOG_ERR, "%s: VELTMTDErasePartition() fail", "UPDTRollBack");
    return -1;
  }
  std::string name = UPDTEntryName(entry);
  // 131072 bytes are 128 KiB per dd block.
  if (UPDTRunDd("UPDTRollBack", UPDTSavedCopyPath(name.c_str()), device, kRestoreBlockSize) != 0) return -1;
  // The entry is rewritten last, only after the saved data is back on the chip.
  if (UPDTRewriteFISEntry(name.c_str(), entry.flash_base, entry.size, entry.data_length) < 0) {
    syslog(LOG_ERR, "%s: VELTMTDModifyFISEntry() fail", "UPDTRollBack");
    return -1;
  }
  return 0;
}

}  // namespace

int UPDTRollBack(const FISEntry *entries, int count) {
  if (entries == nullptr || count <= 0) {
    syslog(LOG_ERR, "%s(%d): parameter error ", __func__, __LINE__);
    return -1;
  }
  // Walks gPatchInfo up to gPartitionCount; count only bounds the name lookup. Records without
  // fneedupdate were never flashed, so they are skipped.
  for (int i = 0; i < gPartitionCount; ++i) {
    const PATCHINFO &record = gPatchInfo[i];
    if (!record.fneedupdate) {
      syslog(LOG_ERR, "%s: skip recoverying [%s]", __func__, record.name);
      continue;
    }
    // The first failure stops the loop and leaves later partitions unrestored.
    if (RestorePartition(i, record, entries, count) < 0) {
      syslog(LOG_ERR, "%s(%d): the saved partitions stay in [%s]", __func__, __LINE__, UPDTWorkFolderPath().c_str());
      return -1;
    }
  }
  return 0;
}
