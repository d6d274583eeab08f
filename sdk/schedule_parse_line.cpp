/*
 * Turns a crontab job line into a VELTSCHEDULE. ScheduleIReadJobLine splits the fields. The hour
 * field then gives start, end and step, the weekday field a bit set and the minute a number; the
 * command is unescaped and cut to fit. The result is built in a local and copied out only on
 * success.
 */
#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "schedule_internal.h"
#include "velt/schedule.h"
#include "vlib/str.h"
#include "vlib/szlist.h"

namespace {

constexpr const char *kFunction = "VELTScheduleGet";
// Each time field is cut to 19 characters before it is parsed.
constexpr size_t kFieldLimit = 19;

int WeekdayBits(const std::string &field) {
  if (field == "*") return VELT_SCHEDULE_EVERY_DAY;
  VLIBSZLIST *days = PslVLIBSzListAlloc(8);
  int bits = 0;
  if (days != nullptr && VLIBStrTok(field.c_str(), ",", &days) >= 0) {
    for (int i = 0; i < days->count; ++i) {
      int day = std::atoi(SzVLIBSzListGet(days, i));
      // Days 0 to 6 set their bits, e.g. "1,3" gives 2 + 8 = 10; 7 is skipped quietly, and any
      // other value is logged and dropped.
      if (day >= 0 && day <= 6) {
        bits |= 1 << day;
      } else if (day != 7) {
        syslog(LOG_ERR, "%s(%d): wday field exceeded. : %d", kFunction, __LINE__, day);
      }
    }
  }
  VLIBSzListFree(days);
  return bits;
}

// Fills the hour range from "start-end/step" or a plain hour; false with a
// message when the field is malformed or out of range.
bool ReadHours(const std::string &field, VELTSCHEDULE &schedule) {
  // Only a field holding both '-' and '/' is read as a range; "1-5" alone goes to the plain branch
  // and fails its length check.
  if (field.find('-') != std::string::npos && field.find('/') != std::string::npos) {
    if (std::sscanf(field.c_str(), "%d-%d/%d", &schedule.hourStart, &schedule.hourEnd, &schedule.hourInterval) != 3) {
      syslog(LOG_ERR, "%s(%d): hour field format error. : %s", kFunction, __LINE__, field.c_str());
      return false;
    }
  } else {
    // A plain hour is at most two characters, e.g. "7" or "23".
    if (field.size() > 2) {
      syslog(LOG_ERR, "%s(%d): hour field format error. : %s", kFunction, __LINE__, field.c_str());
      return false;
    }
    schedule.hourStart = schedule.hourEnd = std::atoi(field.c_str());
    schedule.hourInterval = 0;
  }
  // The step is held to 0 to 23 as well.
  for (int hour : {schedule.hourStart, schedule.hourEnd, schedule.hourInterval}) {
    if (hour < 0 || hour > 23) {
      syslog(LOG_ERR, "%s(%d): hour field exceeded. : ", kFunction, __LINE__);
      return false;
    }
  }
  // A range that ends before it starts would run a negative number of
  // times a day; no job line of ours has one.
  if (schedule.hourEnd < schedule.hourStart) {
    syslog(LOG_ERR, "%s(%d): hour field exceeded. : %s", kFunction, __LINE__, field.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool ScheduleIParseLine(const char *line, VELTSCHEDULE *schedule) {
  std::optional<ScheduleIJobLine> job = ScheduleIReadJobLine(line);
  std::string minute, hours, weekdays;
  if (job) {
    minute = job->times[0].substr(0, kFieldLimit);
    hours = job->times[1].substr(0, kFieldLimit);
    weekdays = job->times[4].substr(0, kFieldLimit);
  }
  // A line that is no job, or a time word with empty fields such as "@reboot", leaves hours empty
  // and fails here.
  if (hours.empty() || weekdays.empty()) {
    syslog(LOG_ERR, "%s(%d): wday or hours field from /etc/crontab is empty ", kFunction, __LINE__);
    return false;
  }
  VELTSCHEDULE read{};
  if (!ReadHours(hours, read)) return false;
  read.minute = std::atoi(minute.c_str());
  read.weekdays = WeekdayBits(weekdays);
  // Example: "0-23/6" gives (23 - 0) / 6 + 1 = 4 runs, at 0, 6, 12 and 18.
  read.runsPerDay = read.hourInterval != 0 ? (read.hourEnd - read.hourStart) / read.hourInterval + 1 : 1;
  // Cut to leave room for the terminator, which the zeroed read supplies because copy writes none.
  std::string command = ScheduleIUnescapeCommand(job->command).substr(0, sizeof read.command - 1);
  command.copy(read.command, command.size());
  *schedule = read;
  return true;
}
