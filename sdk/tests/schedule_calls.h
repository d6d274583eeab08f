// What the crontab tests share: a schedule record, and a root whose crontab
// holds given lines and whose cron daemon (pid 4321) a reload reaches
// through a recording "/bin/kill".
#pragma once

#include <cstring>
#include <string_view>

#include "approot/appliance_root.h"
#include "velt/schedule.h"

inline VELTSCHEDULE Schedule(int weekdays, int hourStart, int hourEnd, int hourInterval, int minute,
                             const char *command) {
  VELTSCHEDULE schedule{};
  schedule.weekdays = weekdays;
  schedule.hourStart = hourStart;
  schedule.hourEnd = hourEnd;
  schedule.hourInterval = hourInterval;
  schedule.minute = minute;
  std::strncpy(schedule.command, command, sizeof schedule.command - 1);
  return schedule;
}

inline void PrepareCron(approot::ApplianceRoot &root, std::string_view crontab) {
  root.writeFile("/etc/crontab", crontab);
  root.writeFile("/var/run/crond.pid", "4321\n");
  root.installStandIn("/bin/kill");
}
