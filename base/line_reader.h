// Internal to the base library: reads a stream line by line with getline
// (no length limit) and tells the end of the file from a read error.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

class VLIBILineReader {
 public:
  VLIBILineReader() = default;
  ~VLIBILineReader() { std::free(buffer_); }
  VLIBILineReader(const VLIBILineReader &) = delete;
  VLIBILineReader &operator=(const VLIBILineReader &) = delete;

  // Reads the next line ("\n" included when there is one); false at the end
  // of the input or on a read error (see failed()).
  bool next(std::FILE *stream) {
    length_ = getline(&buffer_, &capacity_, stream);
    if (length_ < 0) {
      failed_ = std::ferror(stream) != 0 || std::feof(stream) == 0;
      return false;
    }
    return true;
  }
  // The line just read; also a writable terminated buffer.
  std::string_view line() const { return {buffer_, static_cast<size_t>(length_)}; }
  char *data() { return buffer_; }
  // True when reading stopped before the end of the input.
  bool failed() const { return failed_; }

 private:
  char *buffer_ = nullptr;
  size_t capacity_ = 0;
  ssize_t length_ = 0;
  bool failed_ = false;
};
