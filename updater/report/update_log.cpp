/*
 * Appends time-stamped lines to the update log through VLIBErrorLogSet, and empties the log once
 * it outgrows its limit.
 */
#include "update_log.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "vlib/error.h"

void UPDTLogAppend(const char *text) {
  if (text == nullptr) return;
  char stamp[64] = {};
  std::time_t now = std::time(nullptr);
  std::tm local;
  // When localtime_r fails, the stamp stays empty and the line begins with the tab.
  if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  std::string line = std::string(stamp) + '\t' + text;
  VLIBErrorLogSet(kUpdateLogFile, line.c_str());
}

void UPDTLogTruncate(void) {
  struct stat status;
  // A log of exactly the limit is kept; only a larger one is emptied.
  if (stat(kUpdateLogFile, &status) == 0 && static_cast<long long>(status.st_size) > kUpdateLogLimitBytes)
    VLIBFileTruncate(kUpdateLogFile);
}
