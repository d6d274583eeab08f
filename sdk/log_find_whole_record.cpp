#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "log_internal.h"
#include "velt/log.h"

namespace {

constexpr uint32_t kStart = VELT_LOG_HEADER_SIZE;

// Whether the bytes at record could be a record we write: every record we
// write has an empty ident and texts without a NUL byte, so no text of one
// can hold such a header.
bool CouldBeOurs(const uint8_t *record, uint32_t length) {
  return LogIHeaderAddsUp(record, length) && LogIGetU16(record + 8) == 0 &&
         std::memchr(record + VELT_LOG_RECORD_HEADER_SIZE, '\0', length - VELT_LOG_RECORD_HEADER_SIZE) == nullptr;
}

// Steps over whole records from offset while they end by end; where the
// steps stop.
uint32_t ChainEnd(int fd, uint32_t offset, uint32_t end) {
  while (offset < end) {
    int length = LogIReadLength(fd, offset);
    if (length <= 0 || offset + static_cast<uint32_t>(length) > end ||
        !LogIRecordIsWhole(fd, offset, static_cast<uint32_t>(length)))
      break;
    offset += static_cast<uint32_t>(length);
  }
  return offset;
}

// Whether whole records follow one another from offset up to the tail,
// across the wrap mark when the data wraps.
bool ChainsToTail(int fd, uint32_t offset, const LogIData &data) {
  if (!data.wrapped) return ChainEnd(fd, offset, data.tail) == data.tail;
  uint32_t mark = ChainEnd(fd, offset, data.fileEnd);
  if (mark != data.fileEnd && LogIReadLength(fd, mark) > 0) return false;
  return ChainEnd(fd, kStart, data.tail) == data.tail;
}

}  // namespace

uint32_t LogIFindWholeRecord(int fd, uint32_t offset, const LogIData &data) {
  uint32_t end = data.end();
  if (offset >= end) return end;
  int length = LogIReadLength(fd, offset);
  if (length > 0 && offset + static_cast<uint32_t>(length) <= end &&
      LogIRecordIsWhole(fd, offset, static_cast<uint32_t>(length)))
    return offset;
  // Records are back to back at any byte offset: every later byte may start
  // the next whole record.
  std::vector<uint8_t> bytes(end - offset);
  ssize_t read = pread(fd, bytes.data(), bytes.size(), offset);
  if (read <= 0) return end;
  bytes.resize(static_cast<size_t>(read));
  for (size_t at = 1; at + VELT_LOG_RECORD_HEADER_SIZE <= bytes.size(); ++at) {
    uint32_t candidate = LogIGetU16(&bytes[at]);
    if (at + candidate <= bytes.size() && CouldBeOurs(&bytes[at], candidate) &&
        ChainsToTail(fd, offset + static_cast<uint32_t>(at + candidate), data))
      return offset + static_cast<uint32_t>(at);
  }
  return end;
}
