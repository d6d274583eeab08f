#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "log_internal.h"
#include "velt/log.h"
#include "vlib/error.h"

constexpr const char *kSource = "log_shrink";

namespace {

constexpr uint32_t kStart = VELT_LOG_HEADER_SIZE;
constexpr int kRetries = 10;

// A walk over the whole records of a log from its head, following the wrap
// mark once. A damaged record is stepped over to the next whole one; in
// wrapped data, where no whole record follows before the file's end, the
// walk is on the wrap mark and goes on at 16.
class RecordWalk {
 public:
  RecordWalk(int fd, uint32_t head, uint32_t tail, uint32_t fileEnd)
      : fd_(fd), position_(head), tail_(tail), fileEnd_(fileEnd), wrapped_(tail < head) {}

  // The length of the whole record at position(), or 0 at the end of the
  // data.
  uint32_t next() {
    for (;;) {
      if (!wrapped_ && position_ == tail_) return 0;
      LogIData data{tail_, fileEnd_, wrapped_};
      uint32_t end = data.end();
      uint32_t found = LogIFindWholeRecord(fd_, position_, data, reached_);
      if (wrapped_ && found == end) {
        if (LogIReadLength(fd_, position_) > 0)
          syslog(LOG_ERR, "sdk/veltlog1 : damaged record at %u dropped", position_);
        position_ = kStart;
        wrapped_ = false;
        reached_ = LogIReached::kRecordStart;
        continue;
      }
      if (found != position_) {
        syslog(LOG_ERR, "sdk/veltlog1 : damaged record at %u dropped", position_);
        passed_ += found - position_;
        position_ = found;
      }
      return found == end ? 0 : static_cast<uint32_t>(LogIReadLength(fd_, found));
    }
  }
  uint32_t position() const { return position_; }
  bool wrapped() const { return wrapped_; }
  // The bytes of data walked over, damaged ones included.
  int64_t passed() const { return passed_; }
  void skip(uint32_t length) {
    position_ += length;
    passed_ += length;
    reached_ = LogIReached::kRecordStart;
  }

 private:
  int fd_;
  uint32_t position_, tail_, fileEnd_;
  bool wrapped_;
  LogIReached reached_ = LogIReached::kStoredHead;
  int64_t passed_ = 0;
};

int OpenTemporary(const char *name) {
  for (int tries = 0;; ++tries) {
    int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || tries == kRetries) return fd;
    sleep(1);
  }
}

// Copies the whole records from the walk's position to the tail to the new
// log from offset 16 on; the new log's end, or 0 when a write failed.
uint32_t CopyRecords(int from, RecordWalk &walk, int to) {
  uint32_t end = kStart;
  std::vector<uint8_t> record;
  if (lseek(to, kStart, SEEK_SET) != kStart) return 0;
  for (uint32_t length; (length = walk.next()) != 0; walk.skip(length)) {
    record.resize(length);
    if (pread(from, record.data(), length, walk.position()) != static_cast<ssize_t>(length)) break;
    if (VELTLogWriteByte(to, record.data(), static_cast<int>(length)) != 0) {
      if (walk.wrapped()) {
        syslog(LOG_ERR, "sdk/veltlog1 : line 533");
      } else {
        syslog(LOG_ERR, "sdk/veltlog1 : line %d", 162);
      }
      return 0;
    }
    end += length;
  }
  return end;
}

}  // namespace

int LogShrink(int bytesToDrop, const char *path) {
  struct stat status {};
  if (path == nullptr || stat(path, &status) != 0) return -1;
  // The log stays locked until the new file is in place, so no writer
  // appends to a file that is about to be replaced.
  int old = LogIOpenLocked(path, O_RDWR, "logfile %s open error while shrinking!");
  if (old < 0) return -1;
  int64_t fileEnd = LogSeekEnd(old);
  int64_t head = LogHeadGet(old), tail = LogTailGet(old);
  auto inRange = [fileEnd](int64_t offset) { return offset >= kStart && offset <= fileEnd; };
  if (!inRange(head) || !inRange(tail)) head = tail = kStart;

  RecordWalk walk(old, static_cast<uint32_t>(head), static_cast<uint32_t>(tail), static_cast<uint32_t>(fileEnd));
  for (uint32_t length; (length = walk.next()) != 0 && walk.passed() < bytesToDrop;) walk.skip(length);

  char temporary[1024];
  int fresh = LogTempNameMake(path, temporary, sizeof temporary) == 0 ? OpenTemporary(temporary) : -1;
  if (fresh < 0) {
    syslog(LOG_ERR, "logfile %s: no temporary file for shrinking", path);
    LogIUnlockClose(old);
    return -1;
  }
  uint32_t end = LogHeaderCheck(fresh) == 0 ? CopyRecords(old, walk, fresh) : 0;
  bool replaced = end != 0 && LogTailSet(fresh, end) == 0 && fsync(fresh) == 0;
  replaced = close(fresh) == 0 && replaced && rename(temporary, path) == 0;
  if (!replaced) unlink(temporary);
  LogIUnlockClose(old);
  if (!replaced) {
    VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
    return -1;
  }
  return chmod(path, 0600) == 0 ? 0 : -1;
}
