#include "uptime_rule.h"

#include <sys/sysinfo.h>

#include "update_message.h"
#include "upgrade_result.h"

int UPDTCheckUptime(void) {
  struct sysinfo info = {};
  if (sysinfo(&info) == 0 && info.uptime <= kMaxUptimeSeconds) return UPGRADE_SUCCESS;
  UPDTSetExtraMessage("To perform upgrade task, you have to REBOOT your Nestora first.");
  return UPGRADE_ERR_REBOOT_NEEDED;
}
