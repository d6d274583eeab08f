#include <sys/stat.h>
#include <syslog.h>

#include "log_internal.h"
#include "velt/log.h"

int VELTLogChangeSize(int newMaximum, int logClass) {
  const LogIClass *entry = LogIClassFind(logClass);
  if (entry == nullptr) return 0;
  struct stat status {};
  if (stat(entry->defaultPath, &status) != 0) {
    syslog(LOG_ERR, "VELTLogChangeSize : logfile %s not existed", entry->defaultPath);
    return 0;
  }
  if (status.st_size <= newMaximum) return 0;
  // A shrunk log holds its data from 16 on without gaps, so one shrink by
  // the excess brings it within the maximum.
  return LogShrink(static_cast<int>(status.st_size - newMaximum), entry->defaultPath) == 0 ? 0 : -1;
}
