#include <errno.h>
#include <unistd.h>

#include <cstdint>

#include "log_internal.h"

size_t LogIReadAt(int fd, uint8_t *buffer, size_t count, uint32_t offset) {
  size_t done = 0;
  // Linux hands at most 0x7ffff000 bytes to one read.
  while (done < count) {
    ssize_t got = pread(fd, buffer + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}
