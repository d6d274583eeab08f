/*
 * Stores offset as the head at byte 8 and syncs it to disk; -1, logged, on failure.
 */
#include <syslog.h>
#include <unistd.h>

#include "log_internal.h"
#include "velt/log.h"

int LogHeadSet(int fd, uint32_t offset) {
  uint8_t bytes[4];
  LogIPutU32(bytes, offset);
  if (lseek(fd, 8, SEEK_SET) != 8 || VELTLogWriteByte(fd, bytes, 4) != 0 || fsync(fd) != 0) {
    syslog(LOG_ERR, "sdk/veltlog1: line 160");
    return -1;
  }
  return 0;
}
