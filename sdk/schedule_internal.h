// Internal to the schedule functions: the reading of one crontab line and
// the finding of a job's line.
#pragma once

#include <string>
#include <string_view>

#include "velt/schedule.h"

// Fills schedule from a job line of the crontab ("minute hours * * weekdays
// user command"); false, with a log line, when the hours or weekdays are
// missing or the hours malformed or out of range (schedule unchanged).
bool ScheduleIParseLine(const char *line, VELTSCHEDULE *schedule);
// The command field of a crontab line: the text after the user field (the
// sixth) and the blank or tab that ends it; empty for a comment line or a
// line of fewer fields.
std::string_view ScheduleICommandField(std::string_view line);
// Whether line (without its line break) is the line of the job named by
// command: its command field is that text, or begins with it and a blank
// before the job's arguments. A longer word ("/usr/bin/x2" for
// "/usr/bin/x"), the text later in the field, in another field or in a
// comment does not count.
bool ScheduleIIsJobLine(std::string_view line, std::string_view command);
// The first job line of command in the crontab, without its line break:
// 1 with *line set, 0 with 0x2000 when there is none, -1 with the code when
// the crontab cannot be read.
int ScheduleIFindJobLine(const char *command, std::string *line);
