// Places a record in, and shrinks, an event log whose bytes come from the
// fuzzer: whatever the file holds, nothing is read or written out of
// bounds, a placed record leaves the file within the maximum and the head
// on a whole record, and a shrunk log holds only whole records (texts that
// fill each record exactly).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "log_internal.h"
#include "velt/log.h"

// The fuzz target names its own user: the user store is not part of it.
const char *LogUserNameGet(void) { return "fuzz"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  // Two bytes of settings, the rest is the log file.
  int maximum = 64 + data[0] * 8;
  int textLength = data[1] % 200;
  int drop = data[2] * 4;
  data += 3;
  size -= 3;
  static const std::string path = "event_log_fuzz." + std::to_string(getpid()) + ".log";
  static const bool removedAtExit = std::atexit([] { unlink(path.c_str()); }) == 0;
  (void)removedAtExit;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  close(fd);
  gVELTLogMaximum = maximum;
  std::string text(textLength, 'x');
  if (VELTLogWriteRecord(path.c_str(), 1, 2, text.c_str(), nullptr, nullptr, nullptr) == 0) {
    struct stat status {};
    // A file already larger than the maximum may stay so; placement never
    // grows it past the maximum.
    if (stat(path.c_str(), &status) != 0 || (status.st_size > maximum && static_cast<size_t>(status.st_size) > size))
      std::abort();
    // Readers start at the head: it rests on a whole record of the data.
    int placed = open(path.c_str(), O_RDONLY);
    int64_t head = placed >= 0 ? LogHeadGet(placed) : -1, tail = placed >= 0 ? LogTailGet(placed) : -1;
    if (head < 0 || tail < 0) std::abort();
    LogIData data{static_cast<uint32_t>(tail), static_cast<uint32_t>(status.st_size), tail < head};
    if (LogIFindWholeRecord(placed, static_cast<uint32_t>(head), data, LogIReached::kStoredHead) != head) std::abort();
    close(placed);
  }
  if (LogShrink(drop, path.c_str()) == 0) {
    int shrunk = open(path.c_str(), O_RDONLY);
    int64_t end = shrunk >= 0 ? LogSeekEnd(shrunk) : -1;
    for (int64_t at = VELT_LOG_HEADER_SIZE, length; at < end; at += length) {
      length = LogIReadLength(shrunk, static_cast<uint32_t>(at));
      if (length <= 0 || at + length > end ||
          !LogIRecordIsWhole(shrunk, static_cast<uint32_t>(at), static_cast<uint32_t>(length)))
        std::abort();
    }
    if (shrunk >= 0) close(shrunk);
  }
  return 0;
}
