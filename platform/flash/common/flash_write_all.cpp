/*
 * Writes a whole buffer with FlashWrite, retrying after EINTR and advancing past short writes.
 */
#include <cerrno>

#include "flash/flash_io.h"

bool FlashWriteAll(int fd, const void *buffer, size_t length) {
  const char *bytes = static_cast<const char *>(buffer);
  while (length > 0) {
    ssize_t put = FlashWrite(fd, bytes, length);
    if (put < 0 && errno == EINTR) continue;
    // A result of zero means no progress, so it ends the loop with false instead of spinning.
    if (put <= 0) return false;
    bytes += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}
