/*
 * Passes the command to VELTCrontabUpdate with no replacement line to remove its schedule; a null
 * command or a failed update returns -1.
 */
#include <syslog.h>

#include "velt/schedule.h"
#include "vlib/error.h"

constexpr const char *kSource = "schedule_remove";

int VELTScheduleRemove(const char *command) {
  if (command == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (VELTCrontabUpdate(command, nullptr) != 0) {
    syslog(LOG_ERR, "%s(%d): fail to remove schedule to /etc/crontab", __func__, __LINE__);
    return -1;
  }
  return 0;
}
