/*
 * Finds a command's crontab line and parses it into a schedule: 1 when found and parsed, 0 when no
 * line matches, and -1 on a read, length or parse failure.
 */
#include <syslog.h>

#include <string>

#include "schedule_internal.h"
#include "velt/schedule.h"
#include "vlib/error.h"

constexpr const char *kSource = "schedule_get";

namespace {

// The longest job line read, as the line buffer of the appliance's readers.
constexpr size_t kLineLimit = 1023;

}  // namespace

int VELTScheduleGet(const char *command, PVELTSCHEDULE schedule) {
  if (command == nullptr || schedule == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::string line;
  int found = ScheduleIFindJobLine(command, &line);
  if (found == 0) return 0;
  if (found > 0 && line.size() > kLineLimit) {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    found = -1;
  }
  // Only the -1 paths log here; ScheduleIParseLine logs its own failures.
  if (found < 0) {
    syslog(LOG_ERR, "%s(%d): fail to get schedule line from /etc/crontab", __func__, __LINE__);
    return -1;
  }
  return ScheduleIParseLine(line.c_str(), schedule) ? 1 : -1;
}
