#include <unistd.h>

#include <cstdint>
#include <vector>

#include "log_internal.h"
#include "velt/log.h"

uint32_t LogIFindWholeRecord(int fd, uint32_t offset, uint32_t end) {
  if (offset >= end) return end;
  int length = LogIReadLength(fd, offset);
  if (length > 0 && offset + static_cast<uint32_t>(length) <= end &&
      LogIRecordIsWhole(fd, offset, static_cast<uint32_t>(length)))
    return offset;
  // Records are back to back at any byte offset: every later byte may start
  // the next whole record.
  std::vector<uint8_t> data(end - offset);
  ssize_t read = pread(fd, data.data(), data.size(), offset);
  if (read <= 0) return end;
  data.resize(static_cast<size_t>(read));
  for (size_t at = 1; at + VELT_LOG_RECORD_HEADER_SIZE <= data.size(); ++at) {
    uint32_t candidate = LogIGetU16(&data[at]);
    if (at + candidate <= data.size() && LogIHeaderAddsUp(&data[at], candidate))
      return offset + static_cast<uint32_t>(at);
  }
  return end;
}
