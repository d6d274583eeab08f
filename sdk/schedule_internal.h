// Internal to the schedule functions: the reading of crontab lines as
// Debian's cron reads them, the escapes of a job's command, and the finding
// of a job's line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velt/schedule.h"

// A job line of the system crontab, as cron reads it: five time fields (or
// one "@" time word), a user and a command. The views point into the line,
// but for the fields a time word stands for.
struct ScheduleIJobLine {
  // minute, hours, day of month, month, weekdays; for a time word the
  // fields it stands for, as this library's schedules read them, or all
  // empty when no schedule can hold its time ("@reboot", "@monthly").
  std::string_view times[5];
  std::string_view user;
  // Whatever follows the user field and the blanks after it, to the end of
  // the line: what cron hands the shell.
  std::string_view command;
};

// The job that line (without its line break) holds as cron reads it, or
// nothing for a blank line, a comment, an environment setting or any line
// that is not five time fields or one "@" time word followed by a user and
// a command. Fields part at any run of blanks and tabs.
std::optional<ScheduleIJobLine> ScheduleIReadJobLine(std::string_view line);
// Whether cron takes line for an environment setting ("NAME=value", blanks
// allowed around "=", name or value in quotes) rather than a job.
bool ScheduleIIsEnvironmentLine(std::string_view line);
// The command field of a crontab line (see ScheduleIJobLine); empty for a
// line that is no job.
std::string_view ScheduleICommandField(std::string_view line);
// cron hands the shell a command only up to its first "%" that no backslash
// escapes (the rest goes to the command's standard input); a backslash
// escapes a "%" or a backslash after it ("\%" is "%", "\\" is "\") and
// stays before any other byte.
// The command a field stands for, as cron reads it but for the cut: a bare
// "%" is kept, as lines written by other programs or before commands were
// escaped hold it.
std::string ScheduleIUnescapeCommand(std::string_view field);
// The command field that cron reads as command: each "%" written "\%", and
// each backslash that cron would read as an escape doubled. A command cron
// reads as written is written as it is.
std::string ScheduleIEscapeCommand(std::string_view command);
// Whether line (without its line break) is the line of the job named by
// command: its command field, read as cron reads it, is that text, or
// begins with it and a blank before the job's arguments. The field as it
// stands counts the same way only where ScheduleIEscapeCommand would not
// have written it (escaping what cron reads in it does not give it back:
// a bare "%", "a\\b"), so that a line written for one command is never the
// line of a text that differs from it only in escapes. A longer word
// ("/usr/bin/x2" for "/usr/bin/x"), the text later in the field, in another
// field, in a comment or in an environment setting does not count. Blanks
// before the command count as cron counts them: not at all.
bool ScheduleIIsJobLine(std::string_view line, std::string_view command);
// Fills schedule from a job line of the crontab; false, with a log line,
// when the line is no job, its time is one a schedule cannot hold, or the
// hours are malformed or out of range (schedule unchanged).
bool ScheduleIParseLine(const char *line, VELTSCHEDULE *schedule);
// The first job line of command in the crontab, without its line break:
// 1 with *line set, 0 with 0x2000 when there is none, -1 with the code when
// the crontab cannot be read.
int ScheduleIFindJobLine(const char *command, std::string *line);
