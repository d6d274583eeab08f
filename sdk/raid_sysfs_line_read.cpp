/*
 * Reads the first line of a text file, such as a sysfs attribute, into buffer. fgets keeps the
 * newline and stops at size - 1 bytes, always terminating the buffer.
 */
#include <syslog.h>

#include <cstdio>

#include "velt/raid.h"
#include "vlib/error.h"

constexpr const char *kSource = "raid_sysfs_line_read";

int RaidSysfsLineRead(const char *path, char *buffer, int size) {
  if (path == nullptr || buffer == nullptr || size <= 0) {
    syslog(LOG_DEBUG, "%s:%d parameter error", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::FILE *file = std::fopen(path, "r");
  if (file == nullptr) {
    syslog(LOG_DEBUG, "%s:%d Failed to fopen %s, errno=%m", kSource, __LINE__, path);
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  // A file with no bytes at all also counts as a read failure.
  bool read = std::fgets(buffer, size, file) != nullptr;
  if (!read) {
    syslog(LOG_DEBUG, "%s:%d Failed to fgets %s, errno=%m", kSource, __LINE__, path);
    VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
  }
  // Closed on both outcomes before the result is returned.
  std::fclose(file);
  return read ? 0 : -1;
}
