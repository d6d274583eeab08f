#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "log_internal.h"
#include "velt/log.h"

namespace {

constexpr uint32_t kStart = VELT_LOG_HEADER_SIZE;
constexpr uint32_t kHeader = VELT_LOG_RECORD_HEADER_SIZE;

// Whether the bytes at record could be a record we write: every record we
// write has an empty ident and texts without a NUL byte, so no text of one
// can hold such a header.
bool CouldBeOurs(const uint8_t *record, uint32_t length) {
  return LogIHeaderAddsUp(record, length) && LogIGetU16(record + 8) == 0 &&
         std::memchr(record + kHeader, '\0', length - kHeader) == nullptr;
}

// The search, over the bytes of the data from a damaged record to the end
// of its part, for the first place where a record we could have written
// begins and whole records chain from it up to the tail. Records chain
// one way only, so a place found not to lead to the tail is a dead end for
// every later candidate: each byte is walked over at most once.
class Resync {
 public:
  Resync(int fd, uint32_t offset, const LogIData &data, std::vector<uint8_t> bytes)
      : fd_(fd),
        offset_(offset),
        data_(data),
        bytes_(std::move(bytes)),
        complete_(bytes_.size() == data.end() - offset),
        deadEnd_(bytes_.size(), false) {}

  // The offset of the first such place at least first bytes after the
  // damaged record's, or the end of the data's part when there is none.
  uint32_t find(size_t first) {
    for (size_t at = first; at + kHeader <= bytes_.size(); ++at) {
      uint32_t length = LogIGetU16(&bytes_[at]);
      if (at + length <= bytes_.size() && CouldBeOurs(&bytes_[at], length) && chainsToTail(at + length))
        return offset_ + static_cast<uint32_t>(at);
    }
    return data_.end();
  }

 private:
  // Whether whole records follow one another from at up to the tail: to the
  // end of the bytes, or in wrapped data to the wrap mark (a length of 0,
  // or the end of the file), and on from 16 to the tail.
  bool chainsToTail(size_t at) {
    std::vector<size_t> passed;
    bool reached = false;
    for (;;) {
      if (at == bytes_.size()) {
        reached = complete_ && (!data_.wrapped || restChains());
        break;
      }
      if (deadEnd_[at]) break;
      passed.push_back(at);
      uint32_t length = at + 2 <= bytes_.size() ? LogIGetU16(&bytes_[at]) : 0;
      if (length == 0) {
        reached = data_.wrapped && restChains();
        break;
      }
      if (at + length > bytes_.size() || !LogIHeaderAddsUp(&bytes_[at], length)) break;
      at += length;
    }
    if (!reached)
      for (size_t place : passed) deadEnd_[place] = true;
    return reached;
  }

  // Whether the records from 16 chain whole up to the tail (wrapped data).
  bool restChains() {
    if (!restChains_) {
      uint32_t at = kStart;
      for (int length; at < data_.tail; at += static_cast<uint32_t>(length)) {
        length = LogIReadLength(fd_, at);
        if (length <= 0 || at + static_cast<uint32_t>(length) > data_.tail ||
            !LogIRecordIsWhole(fd_, at, static_cast<uint32_t>(length)))
          break;
      }
      restChains_ = at == data_.tail;
    }
    return *restChains_;
  }

  int fd_;
  uint32_t offset_;
  LogIData data_;
  std::vector<uint8_t> bytes_;
  bool complete_;
  std::vector<bool> deadEnd_;
  std::optional<bool> restChains_;
};

}  // namespace

uint32_t LogIFindWholeRecord(int fd, uint32_t offset, const LogIData &data, LogIReached reached) {
  uint32_t end = data.end();
  if (offset >= end) return end;
  int length = LogIReadLength(fd, offset);
  if (length > 0 && offset + static_cast<uint32_t>(length) <= end &&
      LogIRecordIsWhole(fd, offset, static_cast<uint32_t>(length)))
    return offset;
  // Records are back to back at any byte offset: every later byte may start
  // the next whole record, but for the header of one that begins here.
  std::vector<uint8_t> bytes(end - offset);
  size_t read = LogIReadAt(fd, bytes.data(), bytes.size(), offset);
  if (read == 0) return end;
  bytes.resize(read);
  size_t first = reached == LogIReached::kRecordStart ? kHeader : 1;
  return Resync(fd, offset, data, std::move(bytes)).find(first);
}
