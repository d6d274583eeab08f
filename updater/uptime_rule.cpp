#include "uptime_rule.h"

#include "update_message.h"
#include "updater_state.h"
#include "upgrade_result.h"

int UPDTCheckUptime(SystemInfoReader readSystemInfo) {
  // The low-end edition and the installer's ramdisk can be flashed at any time.
  if (gIsVondel || gRamdisk) return UPGRADE_SUCCESS;
  struct sysinfo info = {};
  if (readSystemInfo(&info) == 0 && info.uptime <= kMaxUptimeSeconds) return UPGRADE_SUCCESS;
  UPDTSetExtraMessage("To perform upgrade task, you have to REBOOT your Nestora first.");
  return UPGRADE_ERR_REBOOT_NEEDED;
}
