/*
 * Reads the little-endian two-byte record length at offset, or -1.
 */
#include <unistd.h>

#include <cstdint>

#include "log_internal.h"

int LogIReadLength(int fd, uint32_t offset) {
  uint8_t bytes[2];
  if (pread(fd, bytes, 2, offset) != 2) return -1;
  return static_cast<int>(LogIGetU16(bytes));
}
