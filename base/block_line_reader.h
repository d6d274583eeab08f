// Internal to the base library: reads a file through one block buffer and
// hands out its lines as views into that buffer, for readers that look at
// every line of files of any size. Memory stays one block (64 KiB) plus
// the longest line; there are no copies of lines that are not kept.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

class VLIBIBlockLineReader {
 public:
  explicit VLIBIBlockLineReader(int descriptor) : descriptor_(descriptor) {}

  // Stores in line the next line ("\n" included when there is one), valid
  // until the next call; false at the end of the file or on a read error
  // (see failed()).
  bool next(std::string_view &line);
  // True when reading stopped before the end of the file.
  bool failed() const { return failed_; }

 private:
  // Moves the unfinished line to the front of the buffer (growing it when
  // that line fills it) and reads more after it; false at the end of the
  // file or on an error.
  bool refill();

  int descriptor_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t begin_ = 0;    // start of the next line
  size_t scanned_ = 0;  // bytes after begin_ known to hold no "\n"
  size_t end_ = 0;      // end of the bytes read
  bool atEnd_ = false;
  bool failed_ = false;
};
