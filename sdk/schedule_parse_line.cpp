#include <syslog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "schedule_internal.h"
#include "velt/schedule.h"
#include "vlib/str.h"
#include "vlib/szlist.h"

namespace {

constexpr const char *kFunction = "VELTScheduleGet";
constexpr size_t kFieldLimit = 19;

// Splits off the next field of a crontab line (fields are separated by
// blanks or tabs); empty when the line has no more fields.
std::string_view NextField(std::string_view &rest) {
  size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  size_t end = std::min(rest.find_first_of(" \t"), rest.size());
  std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  return field;
}

// The rest of a line after the user field, without the one blank or tab
// that ends that field.
std::string_view AfterSeparator(std::string_view rest) {
  if (!rest.empty()) rest.remove_prefix(1);
  return rest;
}

int WeekdayBits(const std::string &field) {
  if (field == "*") return VELT_SCHEDULE_EVERY_DAY;
  VLIBSZLIST *days = PslVLIBSzListAlloc(8);
  int bits = 0;
  if (days != nullptr && VLIBStrTok(field.c_str(), ",", &days) >= 0) {
    for (int i = 0; i < days->count; ++i) {
      int day = std::atoi(SzVLIBSzListGet(days, i));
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
  if (field.find('-') != std::string::npos && field.find('/') != std::string::npos) {
    if (std::sscanf(field.c_str(), "%d-%d/%d", &schedule.hourStart, &schedule.hourEnd, &schedule.hourInterval) != 3) {
      syslog(LOG_ERR, "%s(%d): hour field format error. : %s", kFunction, __LINE__, field.c_str());
      return false;
    }
  } else {
    if (field.size() > 2) {
      syslog(LOG_ERR, "%s(%d): hour field format error. : %s", kFunction, __LINE__, field.c_str());
      return false;
    }
    schedule.hourStart = schedule.hourEnd = std::atoi(field.c_str());
    schedule.hourInterval = 0;
  }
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
  std::string_view rest = line;
  std::string minute(NextField(rest).substr(0, kFieldLimit));
  std::string hours(NextField(rest).substr(0, kFieldLimit));
  NextField(rest);  // day of month
  NextField(rest);  // month
  std::string weekdays(NextField(rest).substr(0, kFieldLimit));
  NextField(rest);  // user
  if (hours.empty() || weekdays.empty()) {
    syslog(LOG_ERR, "%s(%d): wday or hours field from /etc/crontab is empty ", kFunction, __LINE__);
    return false;
  }
  VELTSCHEDULE read{};
  if (!ReadHours(hours, read)) return false;
  read.minute = std::atoi(minute.c_str());
  read.weekdays = WeekdayBits(weekdays);
  read.runsPerDay = read.hourInterval != 0 ? (read.hourEnd - read.hourStart) / read.hourInterval + 1 : 1;
  std::string_view command = AfterSeparator(rest).substr(0, sizeof read.command - 1);
  command.copy(read.command, command.size());
  *schedule = read;
  return true;
}

std::string_view ScheduleICommandField(std::string_view line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line[start] == '#') return {};
  // minute, hours, day of month, month, weekdays, user
  for (int field = 0; field < 6; ++field)
    if (NextField(line).empty()) return {};
  return AfterSeparator(line);
}

bool ScheduleIIsJobLine(std::string_view line, std::string_view command) {
  std::string_view field = ScheduleICommandField(line);
  if (command.empty() || !field.starts_with(command)) return false;
  // The command ends where its program's arguments begin: "/usr/bin/x"
  // names neither "/usr/bin/x2" nor a job that only mentions it later.
  return field.size() == command.size() || field[command.size()] == ' ' || field[command.size()] == '\t';
}
