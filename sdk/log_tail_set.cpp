#include <syslog.h>
#include <unistd.h>

#include "log_internal.h"
#include "velt/log.h"

int LogTailSet(int fd, uint32_t offset) {
  uint8_t bytes[4];
  LogIPutU32(bytes, offset);
  // The records must be on disk before the tail points past them.
  if (fsync(fd) != 0 || lseek(fd, 12, SEEK_SET) != 12 || VELTLogWriteByte(fd, bytes, 4) != 0) {
    syslog(LOG_ERR, "sdk/veltlog1: line 138");
    return -1;
  }
  return 0;
}
