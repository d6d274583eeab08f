// Putting the single chip back from the saved copies in the work folder.
#include <fcntl.h>
#include <syslog.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup_record.h"
#include "fis_flash_internal.h"
#include "flash_plan.h"
#include "msys_flash.h"
#include "saved_copy.h"
#include "updater_state.h"

namespace {

constexpr int kRestoreProgressStart = 65;
constexpr int kRestoreProgressStep = 5;

std::string DevicePath(int partition) { return "/dev/mtd" + std::to_string(partition); }

// The blocks of copy up to its last one that is not wholly erased (0xFF),
// or -1 when it cannot be read.
int64_t BlocksHoldingData(const std::string &copy) {
  FlashDescriptor saved(copy.c_str(), O_RDONLY);
  if (!saved.open()) return -1;
  std::vector<char> block(kMSysEraseBlock);
  int64_t blocks = 0, holdingData = 0;
  for (;;) {
    ssize_t got = UPDTReadUpTo(saved.fd(), block.data(), block.size());
    if (got < 0) return -1;
    if (got == 0) return holdingData;
    ++blocks;
    if (std::any_of(block.begin(), block.begin() + got, [](char byte) { return byte != '\xFF'; })) holdingData = blocks;
  }
}

// Writes the saved copy of partition i back and reads the partition back
// against it. Only the blocks that hold data are written, onto a partition
// wholly erased first (by the format, or else here): the chip's table
// reports as a partition's data length what was written since its erase,
// and the plan of the next update takes that length for a partition
// without a new image, so writing the erased tail too would leave no
// partition a block to give.
int WriteBack(const char *caller, int i, bool chipErased) {
  std::string copy = UPDTSavedCopyPath(gPatchInfo[i].name);
  std::string device = DevicePath(i);
  int64_t blocks = BlocksHoldingData(copy);
  if (blocks < 0) return -1;
  if (!chipErased && UPDTUnlockAndErase(caller, device.c_str()) != 0) return -1;
  if (blocks > 0 && UPDTRunDd(caller, copy, device, kMSysEraseBlock, blocks) != 0) return -1;
  return UPDTCompareSavedCopy(caller, copy, device.c_str(), nullptr, nullptr);
}

}  // namespace

std::vector<std::string> UPDTMSysPartitionNames(void) {
  std::vector<std::string> names;
  for (int i = 0; i < kMSysPartitions && i < gPartitionCount; ++i) names.push_back(gPatchInfo[i].name);
  return names;
}

int UPDTMSysWriteSavedCopies(const char *caller, const uint32_t *blockCounts) {
  if (blockCounts != nullptr && UPDTMSysFormat(blockCounts, kMSysPartitions) != 0) {
    syslog(LOG_ERR, "%s(%d): fail to resize", caller, __LINE__);
    return -1;
  }
  // A partition that does not come back does not keep the others from it.
  int result = 0;
  for (int i = 0; i < gPartitionCount && i < kMSysPartitions; ++i) {
    if (WriteBack(caller, i, blockCounts != nullptr) != 0) {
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
  if (UPDTBackupVouchesFor(UPDTMSysPartitionNames(), nullptr) != 1) {
    syslog(LOG_ERR, "%s(%d): nothing was put back; the saved partitions stay in [%s]", __func__, __LINE__,
           UPDTWorkFolderPath().c_str());
    return -1;
  }
  uint32_t counts[kMSysPartitions] = {};
  for (int i = 0; i < kMSysPartitions && i < count; ++i) counts[i] = UPDTMSysBlocks(table[i].size);
  return UPDTMSysWriteSavedCopies(__func__, repartitioned ? counts : nullptr);
}
