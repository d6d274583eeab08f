/*
 * Writes count bytes to fd, looping over partial writes, and returns 0. It returns -1 with a
 * syslog line when write fails or writes nothing.
 */
#include <syslog.h>
#include <unistd.h>

#include "velt/log.h"

int VELTLogWriteByte(int fd, const void *bytes, int count) {
  const char *next = static_cast<const char *>(bytes);
  for (int left = count; left > 0;) {
    ssize_t written = write(fd, next, left);
    if (written <= 0) {
      syslog(LOG_ERR, "VELTLogWriteByte(): write() error!, input count is [%d]", count);
      return -1;
    }
    next += written;
    left -= static_cast<int>(written);
  }
  return 0;
}
