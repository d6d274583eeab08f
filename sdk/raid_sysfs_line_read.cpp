#include <syslog.h>

#include <cstdio>

#include "velt/raid.h"
#include "vlib/error.h"

int RaidSysfsLineRead(const char *path, char *buffer, int size) {
  if (path == nullptr || buffer == nullptr || size <= 0) {
    syslog(LOG_DEBUG, "%s:%d parameter error", "raid_sysfs_line_read", __LINE__);
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "raid_sysfs_line_read", __LINE__);
    return -1;
  }
  std::FILE *file = std::fopen(path, "r");
  if (file == nullptr) {
    syslog(LOG_DEBUG, "%s:%d Failed to fopen %s, errno=%m", "raid_sysfs_line_read", __LINE__, path);
    VLIBErrSet(VLIB_ERR_OPEN, "raid_sysfs_line_read", __LINE__);
    return -1;
  }
  bool read = std::fgets(buffer, size, file) != nullptr;
  if (!read) {
    syslog(LOG_DEBUG, "%s:%d Failed to fgets %s, errno=%m", "raid_sysfs_line_read", __LINE__, path);
    VLIBErrSet(VLIB_ERR_READ, "raid_sysfs_line_read", __LINE__);
  }
  std::fclose(file);
  return read ? 0 : -1;
}
