/*
 * Reads the head offset stored at byte 8 of a log, or -1.
 */
#include <unistd.h>

#include "log_internal.h"
#include "velt/log.h"

int64_t LogHeadGet(int fd) {
  uint8_t bytes[4];
  if (lseek(fd, 8, SEEK_SET) != 8 || LogReadByte(fd, bytes, 4) != 0) return -1;
  return LogIGetU32(bytes);
}
