#include <syslog.h>

#include "schedule_internal.h"
#include "velt/schedule.h"
#include "vlib/error.h"
#include "vlib/file.h"

int VELTScheduleGet(const char *command, PVELTSCHEDULE schedule) {
  if (command == nullptr || schedule == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "schedule_get", __LINE__);
    return -1;
  }
  char line[1024];
  int found = VLIBFileGetLine(VELT_CRONTAB, command, line, sizeof line, 0);
  if (found == 0) return 0;
  if (found < 0) {
    syslog(LOG_ERR, "%s(%d): fail to get schedule line from /etc/crontab", "VELTScheduleGet", __LINE__);
    return -1;
  }
  return ScheduleIParseLine(line, schedule) ? 1 : -1;
}
