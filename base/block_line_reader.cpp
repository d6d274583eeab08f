#include "block_line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kBlockSize = 64 * 1024;

}  // namespace

bool VLIBIBlockLineReader::next(std::string_view &line) {
  for (;;) {
    const char *start = buffer_.get() + begin_;
    // Before the first read there is no buffer, and memchr wants one even
    // for no bytes.
    size_t unscanned = end_ - begin_ - scanned_;
    const void *lineEnd = unscanned > 0 ? std::memchr(start + scanned_, '\n', unscanned) : nullptr;
    if (lineEnd != nullptr) {
      size_t length = static_cast<const char *>(lineEnd) - start + 1;
      line = {start, length};
      begin_ += length;
      scanned_ = 0;
      return true;
    }
    scanned_ = end_ - begin_;
    if (!atEnd_ && refill()) continue;
    if (failed_ || begin_ == end_) return false;
    line = {start, end_ - begin_};  // a last line without "\n"
    begin_ = end_;
    scanned_ = 0;
    return true;
  }
}

bool VLIBIBlockLineReader::refill() {
  size_t unfinished = end_ - begin_;
  if (unfinished == capacity_) {
    // The line fills the buffer: give it twice the room. Reads still take
    // one block at a time, so what the pages of a long line's buffer hold
    // beyond the line is at most one block.
    size_t capacity = capacity_ == 0 ? kBlockSize : 2 * capacity_;
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (unfinished > 0) std::memcpy(grown.get(), buffer_.get() + begin_, unfinished);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  } else if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, unfinished);
  }
  begin_ = 0;
  end_ = unfinished;
  for (;;) {
    ssize_t got = read(descriptor_, buffer_.get() + end_, std::min(capacity_ - end_, kBlockSize));
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) {
      end_ += got;
      return true;
    }
    atEnd_ = true;
    failed_ = got < 0;
    return false;
  }
}
