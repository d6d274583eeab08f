/*
 * Returns the tail offset stored at header byte 12, or -1 on failure.
 */
#include <unistd.h>

#include "log_internal.h"
#include "velt/log.h"

int64_t LogTailGet(int fd) {
  uint8_t bytes[4];
  if (lseek(fd, 12, SEEK_SET) != 12 || LogReadByte(fd, bytes, 4) != 0) return -1;
  return LogIGetU32(bytes);
}
