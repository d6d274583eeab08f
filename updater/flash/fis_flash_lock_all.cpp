/*
 * Walks gDevMap up to its entry with a null name and locks or unlocks each device. The two
 * configuration partitions are left alone, and the first failure stops the walk with -1.
 */
#include <strings.h>
#include <syslog.h>

#include "fis_flash.h"
#include "flash_plan.h"
#include "updater_state.h"

int UPDTLockAll(int lock) {
  for (const PartitionDeviceMap *pair = gDevMap; pair->name != nullptr; ++pair) {
    // Names are compared ignoring case.
    if (strcasecmp(pair->name, "RedBoot Config") == 0 || strcasecmp(pair->name, "FIS Directory") == 0) continue;
    if (lock == 1 && VELTMTDLockPartition(pair->device) < 0) {
      syslog(LOG_ERR, "%s: VELTMTDLockPartition(%s) fail", __func__, pair->device);
      return -1;
    }
    if (lock != 1 && VELTMTDUnlockPartition(pair->device) < 0) {
      syslog(LOG_ERR, "%s: VELTMTDUnlockPartition(%s) fail", __func__, pair->device);
      return -1;
    }
  }
  return 0;
}
