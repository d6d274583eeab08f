// The reading of one crontab line as VELTScheduleGet hands it over (at most
// 1023 bytes). A line read as a job has a user and a command that ends the
// line and begins with no blank, and no job hides in an environment
// setting. A line the schedule reading accepts gives hours in range, a
// range that runs at least once a day, weekday bits of the week only and a
// terminated command; a line it refuses leaves the record untouched. A job
// line is found by its own command field as cron reads it. The input taken
// as a command and escaped for a line reads back as itself, and the line
// written for it is found by it and, where escaping changed it, not by the
// escaped text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "schedule_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string line(reinterpret_cast<const char *>(data), size < 1023 ? size : 1023);
  line = line.substr(0, line.find('\0'));
  std::string escaped = ScheduleIEscapeCommand(line);
  if (ScheduleIUnescapeCommand(escaped) != line) std::abort();
  if (line.find_first_not_of(" \t") != std::string::npos) {
    std::string written = "0\t1\t*\t*\t*\troot\t" + escaped;
    if (!ScheduleIIsJobLine(written, line)) std::abort();
    if (escaped != line && ScheduleIIsJobLine(written, escaped)) std::abort();
  }
  std::optional<ScheduleIJobLine> job = ScheduleIReadJobLine(line);
  if (job) {
    if (job->user.empty() || job->command.empty() || job->command[0] == ' ' || job->command[0] == '\t' ||
        !std::string_view(line).ends_with(job->command) || ScheduleIIsEnvironmentLine(line))
      std::abort();
    if (!ScheduleIIsJobLine(line, ScheduleIUnescapeCommand(job->command))) std::abort();
  }
  VELTSCHEDULE schedule;
  std::memset(&schedule, 0x5A, sizeof schedule);
  VELTSCHEDULE untouched = schedule;
  if (!ScheduleIParseLine(line.c_str(), &schedule)) {
    if (std::memcmp(&schedule, &untouched, sizeof schedule) != 0) std::abort();
    return 0;
  }
  if (!job) std::abort();
  for (int hour : {schedule.hourStart, schedule.hourEnd, schedule.hourInterval})
    if (hour < 0 || hour > 23) std::abort();
  if (schedule.hourEnd < schedule.hourStart || schedule.runsPerDay < 1 || schedule.runsPerDay > 24) std::abort();
  if (schedule.weekdays < 0 || schedule.weekdays > VELT_SCHEDULE_EVERY_DAY) std::abort();
  if (std::memchr(schedule.command, '\0', sizeof schedule.command) == nullptr) std::abort();
  return 0;
}
