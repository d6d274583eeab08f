/*
 * Measures the system partition through the RAID or partition query and compares its capacity with
 * the patch's unpack size plus a fixed spare.
 */
#include "system_partition.h"

#include <syslog.h>

#include "velt/disk.h"
#include "velt/model.h"
#include "velt/raid.h"
#include "vlib/error.h"

namespace {

constexpr int64_t kSpareKilobytes = 10240;
constexpr unsigned kLastStartOfFixedDataPartition = 1333331;

// Capacity of the system partition in kilobytes, or -1 (logged).
int64_t SystemPartitionKilobytes() {
  if (VELTConfSupportRaid()) {
    VELTRAIDINFO *info = nullptr;
    int result = VELTRaidInfoGet("/dev/md0", &info);
    if (result != 1) {
      syslog(LOG_ERR, "%s:%d Failed to get RAID info, err=%d, errno=0x%X", "updater", __LINE__, result, VLIBErrGet());
      return -1;
    }
    // The low 32 bits of the kilobyte count, as the appliance's tools read it.
    int64_t kilobytes = static_cast<uint32_t>(info->deviceSize >> 10);
    VELTRaidInfoFree(info);
    return kilobytes;
  }
  unsigned start = 0, id = 0;
  long long sectors = RCPartitionConfigs(1, "/dev/hda", &start, &id);
  if (sectors < 0) {
    syslog(LOG_ERR, "%s:%d RCPartitionConfigs(/dev/hda1) failed", "updater", __LINE__);
    return -1;
  }
  // A partition that a later step will grow counts at its grown size; e.g. 530082 sectors become
  // 722862.
  if (IsSystemPartitionResizeable(sectors) == 1) sectors = kResizedSystemPartitionSectors;
  // Two sectors make a kilobyte: 722862 sectors give 361431 kilobytes.
  return sectors / 2;
}

}  // namespace

int CheckSystemPartitionSize(int64_t extractKilobytes) {
  int64_t capacity = SystemPartitionKilobytes();
  if (capacity < 0) return -1;
  // Kilobyte counts far beyond any disk cannot overflow the sum.
  int64_t need = extractKilobytes > INT64_MAX - kSpareKilobytes ? INT64_MAX : extractKilobytes + kSpareKilobytes;
  // E.g. extractsize 1024 needs 11264 kilobytes; a capacity of 11264 still passes.
  if (need > capacity) {
    syslog(LOG_ERR, "%s:%d System Partition is not sufficient. (%lu < %lld)", "updater", __LINE__,
           static_cast<unsigned long>(capacity), static_cast<long long>(need));
    return 0;
  }
  return 1;
}

int IsSystemPartitionResizeable(int64_t sectors) {
  unsigned start = 0, id = 0;
  if (RCPartitionConfigs(3, "/dev/hda", &start, &id) < 0) {
    syslog(LOG_ERR, "%s:%d RCPartitionConfigs(/dev/hda3) failed", "updater", __LINE__);
    return 0;
  }
  // Partition 3 must start past sector 1333331; a failed query also gives 0.
  if (start <= kLastStartOfFixedDataPartition) {
    syslog(LOG_ERR, "%s:%d System Partition is not resizeable. (%lu)", "updater", __LINE__,
           static_cast<unsigned long>(start));
    return 0;
  }
  // Only these two exact sizes qualify; any other size is 0 even when partition 3 allows growth.
  return sectors == 273042 || sectors == 530082 ? 1 : 0;
}
