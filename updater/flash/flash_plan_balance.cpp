// Balancing of erase blocks between the partitions of a plan, and the
// moving of the partitions behind the ones that changed size.
#include <strings.h>
#include <syslog.h>

#include <initializer_list>

#include "flash_plan.h"

namespace {

// The record that gives the next block to record needy: the one with the
// largest balance among the movable others, record 0 unless beaten.
int FindDonor(const PATCHINFO *records, int count, int needy) {
  int donor = 0;
  for (int j = 0; j < count; ++j) {
    if (j == needy || IsFixedPartition(records[j].name)) continue;
    if (records[j].balance > records[donor].balance) donor = j;
  }
  return donor;
}

}  // namespace

int IsFixedPartition(const char *name) {
  if (name == nullptr) return 0;
  for (const char *fixed : {"veltcfg", "vendor", "RedBoot Config", "FIS Directory"})
    if (strcasecmp(name, fixed) == 0) return 1;
  return 0;
}

int UPDTNeedResize(const PATCHINFO *records, int count) {
  for (int i = 0; i < count; ++i)
    if (records[i].balance < 0) return 1;
  return 0;
}

int ErrUPDTAdjustPartitionSize(PATCHINFO *records, int count) {
  for (int i = 0; i < count; ++i) {
    while (records[i].balance < 0) {
      int donor = FindDonor(records, count, i);
      if (records[donor].balance <= 0) {
        syslog(LOG_ERR, "%s(%d): negative balance", __func__, __LINE__);
        return -1;
      }
      --records[donor].balance;
      --records[donor].delta;
      ++records[i].balance;
      ++records[i].delta;
    }
  }
  int32_t shift = 0;
  for (PATCHINFO *record = records; record->name != nullptr; ++record) {
    if (IsFixedPartition(record->name)) continue;
    if (shift == 0 && record->delta == 0) continue;
    record->fneedupdate = 1;
    record->start += static_cast<uint32_t>(shift) * gEraseBlockSize;
    record->size += static_cast<uint32_t>(record->delta) * gEraseBlockSize;
    shift += record->delta;
  }
  return 0;
}
