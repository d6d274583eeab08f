#include <syslog.h>

#include "velt/schedule.h"
#include "vlib/error.h"

int VELTScheduleRemove(const char *command) {
  if (command == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "schedule_remove", __LINE__);
    return -1;
  }
  if (VELTCrontabUpdate(command, nullptr) != 0) {
    syslog(LOG_ERR, "%s(%d): fail to remove schedule to /etc/crontab", "VELTScheduleRemove", __LINE__);
    return -1;
  }
  return 0;
}
