// Scheduled jobs: lines of the system crontab "/etc/crontab", run as root.
// The crontab is read as Debian's cron reads it: a job line is five time
// fields (or one "@" time word such as "@daily"), a user and a command,
// parted by any run of blanks and tabs; environment settings and comments
// are no jobs. A job is identified by its command text: the first job line
// whose command field (what follows the user field) is that text is the
// job's line; the text elsewhere in a line, as in the user field, does not
// count.
// A job's line is written as
//   "%d\t%s\t*\t*\t%s\troot\t%s" (minute, hours, weekdays, command)
// with hours "start-end/step" (or a single hour) and weekdays "*" or a list
// of day numbers. The command is written so that cron hands the shell
// exactly that text: cron hands it only what precedes a "%" that no
// backslash escapes and reads "\%" as "%" and "\\" as "\", so each "%" is
// written "\%" and each backslash before a backslash or a "%" doubled. A
// job's line is found by its command field read so (a bare "%" kept). The
// field as it stands names a job too only where this library would not
// have written it for any command (escaping what cron reads in it does not
// give it back, as with a bare "%" or "a\\b"), so lines of other programs
// are also found by the text they were set with; a line this library writes
// is found by its own command alone, never by a text that differs from it
// only in escapes, which has a line of its own. A line written before
// commands were escaped that reads as one written now ("a\%b") is the job
// of what cron runs for it ("a%b"). After each change the cron daemon is
// told to reload.
#pragma once

inline constexpr const char *VELT_CRONTAB = "/etc/crontab";
inline constexpr const char *VELT_CROND_PID_FILE = "/var/run/crond.pid";
inline constexpr int VELT_SCHEDULE_COMMAND_SIZE = 1024;
inline constexpr int VELT_SCHEDULE_EVERY_DAY = 127;

struct VELTSCHEDULE {
  int weekdays;      // bit d set: runs on weekday d (0 Sunday); 127 every day
  int hourStart;     // 0 to 23
  int hourInterval;  // 0 to 23; 0 runs once a day at hourStart
  int hourEnd;       // hourStart to 23
  int minute;        // 0 to 59
  int runsPerDay;    // filled by VELTScheduleGet
  char command[VELT_SCHEDULE_COMMAND_SIZE];
};
using PVELTSCHEDULE = VELTSCHEDULE *;

// A job's line is the crontab line whose command field is the job's command,
// alone or followed by a blank and arguments.
// Writes the job's line (replacing the job's existing line). 0, or -1 with
// 0x0D00 for a NULL or out-of-range record, an empty command or one holding
// a line break; 0x0100 when the command, escaped, would pass the 998
// characters cron takes (a longer one makes cron ignore the whole crontab)
// or the line 1023 characters.
int VELTScheduleSet(PVELTSCHEDULE schedule);
// Reads the job of command: 1 with the record filled (its command as cron
// reads it, without the escapes), 0 with 0x2000 when there is none, -1
// when the line cannot be read or parsed or its time is one a schedule
// cannot hold ("@reboot", "@monthly", "@yearly").
int VELTScheduleGet(const char *command, PVELTSCHEDULE schedule);
// Removes the job's line (none is fine). 0 or -1.
int VELTScheduleRemove(const char *command);
// Replaces the job line of command by line (appends it when there is none;
// a missing crontab is made), or removes that line when line is NULL, then
// asks the cron daemon to reload (a failed reload is only logged). 0 or -1.
int VELTCrontabUpdate(const char *command, const char *line);
