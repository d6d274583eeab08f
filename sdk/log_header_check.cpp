/*
 * Makes sure a log starts with the "VELT" magic. When it does not, writes the magic and sets both
 * the head at byte 8 and the four bytes after it to VELT_LOG_HEADER_SIZE, the start of the data.
 */
#include <syslog.h>
#include <unistd.h>

#include <cstring>

#include "log_internal.h"
#include "velt/log.h"

int LogHeaderCheck(int fd) {
  char magic[4];
  if (lseek(fd, 0, SEEK_SET) == 0 && LogReadByte(fd, magic, 4) == 0 && std::memcmp(magic, "VELT", 4) == 0) return 0;
  if (lseek(fd, 0, SEEK_SET) != 0 || VELTLogWriteByte(fd, "VELT", 4) != 0) {
    syslog(LOG_ERR, "sdk/veltlog1: line 99");
    return -1;
  }
  uint8_t offset[4];
  LogIPutU32(offset, VELT_LOG_HEADER_SIZE);
  if (lseek(fd, 8, SEEK_SET) != 8 || VELTLogWriteByte(fd, offset, 4) != 0) {
    syslog(LOG_ERR, "sdk/veltlog1: line 104");
    return -1;
  }
  if (VELTLogWriteByte(fd, offset, 4) != 0) {
    syslog(LOG_ERR, "sdk/veltlog1: line 110");
    return -1;
  }
  return 0;
}
