// Internal to the schedule functions: the reading of one crontab line.
#pragma once

#include "velt/schedule.h"

// Fills schedule from a job line of the crontab ("minute hours * * weekdays
// user command"); false, with a log line, when the hours or weekdays are
// missing or the hours malformed or out of range (schedule unchanged).
bool ScheduleIParseLine(const char *line, VELTSCHEDULE *schedule);
