// The flash plan of the single chip: the chip's table and the images of
// the patch folder, balanced and checked against the chip before anything
// is written.
#include <syslog.h>

#include <algorithm>
#include <iterator>

#include "flash_plan.h"
#include "msys_flash.h"
#include "updater_state.h"

namespace {

// Whether the plan, balanced on a copy when an image outgrows its
// partition, gives every image room on the chip without overlaps.
bool PlanFitsTheChip() {
  PATCHINFO plan[kPlanRecords];
  std::copy(std::begin(gPatchInfo), std::end(gPatchInfo), plan);
  if (UPDTNeedResize(plan, gPartitionCount) && ErrUPDTAdjustPartitionSize(plan, gPartitionCount) != 0) return false;
  return UPDTPlanIsSound(plan, gPartitionCount, 0, kMSysUnits * kMSysEraseBlock) == 1;
}

}  // namespace

int UPDTMSysInitPatchInfo(const FISEntry *table, int count) {
  if (table == nullptr || count <= 0) {
    syslog(LOG_ERR, "%s(%d): parameter error ", __func__, __LINE__);
    return -1;
  }
  if (gPartitionCount != kMSysPartitions || count != kMSysPartitions) {
    syslog(LOG_ERR, "%s(%d): a plan of %d records does not describe the chip's %d partitions", __func__, __LINE__,
           gPartitionCount, count);
    return -1;
  }
  gEraseBlockSize = kMSysEraseBlock;
  syslog(LOG_ERR, "Available flash units = %d blocks, eraseblock = %d bytes", kMSysUnits, kMSysEraseBlock);
  int total = 0;
  for (int i = 0; i < gPartitionCount; ++i)
    total += UPDTFillPlanRecord(gPatchInfo[i], table[i], "UPDTMSysInitPatchInfo", "partition");
  if (total > kMSysUnits) {
    syslog(LOG_ERR, "%s(%d): the binary size exceeds flash size limit(total = %d blocks)", __func__, __LINE__, total);
    return -1;
  }
  if (!PlanFitsTheChip()) {
    syslog(LOG_ERR, "%s(%d): the plan does not fit the chip", __func__, __LINE__);
    return -1;
  }
  return 0;
}
