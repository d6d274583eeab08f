#include <unistd.h>

#include <cstdint>
#include <initializer_list>

#include "log_internal.h"
#include "velt/log.h"

bool LogIHeaderAddsUp(const uint8_t *header, uint32_t length) {
  if (length < VELT_LOG_RECORD_HEADER_SIZE) return false;
  // The ident, the user name and the four texts follow the header back to
  // back and end where the record does.
  uint32_t texts = 0;
  for (int at : {8, 10, 16, 18, 20, 22}) texts += LogIGetU16(header + at);
  return VELT_LOG_RECORD_HEADER_SIZE + texts == length;
}

bool LogIRecordIsWhole(int fd, uint32_t offset, uint32_t length) {
  uint8_t header[VELT_LOG_RECORD_HEADER_SIZE];
  return length >= sizeof header && pread(fd, header, sizeof header, offset) == static_cast<ssize_t>(sizeof header) &&
         LogIHeaderAddsUp(header, length);
}
