#include <syslog.h>

#include <cstdio>
#include <string>

#include "schedule_internal.h"
#include "velt/schedule.h"
#include "vlib/error.h"

constexpr const char *kSource = "schedule_set";

namespace {

// The longest command field cron takes.
constexpr size_t kCronCommandLimit = 998;

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

bool IsValid(const VELTSCHEDULE &schedule) {
  return (schedule.weekdays & VELT_SCHEDULE_EVERY_DAY) != 0 && InRange(schedule.hourStart, 0, 23) &&
         InRange(schedule.hourEnd, schedule.hourStart, 23) && InRange(schedule.hourInterval, 0, 23) &&
         InRange(schedule.minute, 0, 59);
}

std::string HourField(const VELTSCHEDULE &schedule) {
  if (schedule.hourInterval == 0 || schedule.hourStart == schedule.hourEnd) return std::to_string(schedule.hourStart);
  return std::to_string(schedule.hourStart) + "-" + std::to_string(schedule.hourEnd) + "/" +
         std::to_string(schedule.hourInterval);
}

std::string WeekdayField(int weekdays) {
  if (weekdays == VELT_SCHEDULE_EVERY_DAY) return "*";
  std::string field;
  for (int day = 0; day <= 6; ++day) {
    if ((weekdays & (1 << day)) == 0) continue;
    if (!field.empty()) field += ",";
    field += std::to_string(day);
  }
  return field;
}

}  // namespace

int VELTScheduleSet(PVELTSCHEDULE schedule) {
  if (schedule == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    syslog(LOG_ERR, "%s(%d): PVELTSCHEDULE is NULL", __func__, __LINE__);
    return -1;
  }
  schedule->command[VELT_SCHEDULE_COMMAND_SIZE - 1] = '\0';
  auto refuse = [schedule](VLIBERRCODE code, int line) {
    VLIBErrSet(code, kSource, line);
    syslog(LOG_ERR, "%s(%d): time or command error %d,%d,%d,%d,%s", "VELTScheduleSet", line, schedule->hourStart,
           schedule->minute, schedule->hourInterval, schedule->hourEnd, schedule->command);
    return -1;
  };
  if (!IsValid(*schedule)) return refuse(VLIB_ERR_BAD_PARAMETER, __LINE__);
  // Escaped, so that cron hands the shell the command as it was given.
  std::string command = ScheduleIEscapeCommand(schedule->command);
  // A longer command is an error to cron, which then runs no job of the
  // crontab at all.
  if (command.size() > kCronCommandLimit) return refuse(VLIB_ERR_BUFFER_SIZE, __LINE__);
  char line[1024];
  int length = std::snprintf(line, sizeof line, "%d\t%s\t*\t*\t%s\troot\t%s", schedule->minute,
                             HourField(*schedule).c_str(), WeekdayField(schedule->weekdays).c_str(), command.c_str());
  // A line cut short would run another command than the one asked for.
  if (length < 0 || length >= static_cast<int>(sizeof line)) return refuse(VLIB_ERR_BUFFER_SIZE, __LINE__);
  if (VELTCrontabUpdate(schedule->command, line) != 0) {
    syslog(LOG_ERR, "%s(%d): fail to set the schedule to /etc/crontab", __func__, __LINE__);
    return -1;
  }
  return 0;
}
