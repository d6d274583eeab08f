#include <unistd.h>

#include <cstdint>
#include <initializer_list>

#include "log_internal.h"
#include "velt/log.h"

bool LogIRecordIsWhole(int fd, uint32_t offset, uint32_t length) {
  uint8_t header[VELT_LOG_RECORD_HEADER_SIZE];
  if (length < sizeof header || pread(fd, header, sizeof header, offset) != static_cast<ssize_t>(sizeof header))
    return false;
  // The ident, the user name and the four texts follow the header back to
  // back and end where the record does.
  uint32_t texts = 0;
  for (int at : {8, 10, 16, 18, 20, 22}) texts += LogIGetU16(header + at);
  return sizeof header + texts == length;
}
