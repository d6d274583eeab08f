/*
 * Writes one event to the log file of a class, after loading the class's size limit and file path
 * from VELT_LOG_CONF. When the settings file is missing, it is created with defaults. The file is
 * shrunk when it is over the maximum, and the maximum is published in gVELTLogMaximum before
 * VELTLogWriteRecord appends the record.
 */
#include <sys/stat.h>
#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "log_internal.h"
#include "velt/log.h"
#include "vlib/file.h"

namespace {

// Null texts are stored as empty and empty ones as a single space.
const char *Stored(const char *text) {
  if (text == nullptr) return "";
  return text[0] == '\0' ? " " : text;
}

}  // namespace

int VELTLogSet(int logClass, int level, uint32_t eventId, const char *text1, const char *text2, const char *text3,
               const char *text4) {
  if (logClass < 1 || logClass > 8) {
    syslog(LOG_ERR, "logclass error!");
    return -1;
  }
  // The management class writes to (and shrinks) the system log.
  int fileClass = logClass == VELT_LOG_MANAGEMENT ? VELT_LOG_SYSTEM : logClass;
  const LogIClass *entry = LogIClassFind(fileClass);
  if (entry == nullptr) return -1;
  char path[32] = {};
  char size[11] = {};
  struct stat status {};
  int maximum = entry->defaultMaximum;
  if (stat(VELT_LOG_CONF, &status) != 0) {
    if (VELTLogSetLogConf() != 0) return -1;
    VELTLogChangeSize(maximum, fileClass);
  } else {
    if (logClass >= 3) syslog(LOG_INFO, "VELT : log file %s opened", VELT_LOG_CONF);
    // Only a result above 1 replaces the class default and triggers a shrink check.
    if (VLIBFileGetKeyValue(VELT_LOG_CONF, entry->sizeKey, size, sizeof size, 0) > 1) {
      maximum = static_cast<int>(std::strtol(size, nullptr, 10));
      VELTLogChangeSize(maximum, fileClass);
    }
  }
  if (VLIBFileGetKeyValue(VELT_LOG_CONF, entry->pathKey, path, sizeof path, 0) <= 1)
    std::strcpy(path, entry->defaultPath);
  gVELTLogMaximum = maximum;
  return VELTLogWriteRecord(path, level, eventId, Stored(text1), Stored(text2), Stored(text3), Stored(text4));
}
