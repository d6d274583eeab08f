#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>

#include "log_internal.h"
#include "velt/log.h"
#include "vlib/error.h"

constexpr const char *kSource = "log_write_record";

namespace {

constexpr uint32_t kStart = VELT_LOG_HEADER_SIZE;

// One placement of a record of length L in a log of maximum M. The data runs
// from head to tail, or (wrapped) from head to the wrap mark and on from 16
// to tail. Every head change is stored at once, so a failure or a kill
// leaves a readable log whose dropped records stay dropped; the tail is
// stored last, after the record is on disk.
class Placement {
 public:
  Placement(int fd, uint32_t maximum, const uint8_t *record, uint32_t length)
      : fd_(fd), maximum_(maximum), record_(record), length_(length) {}

  int run() {
    if (!readOffsets()) return -1;
    wrapped_ = tail_ < head_;
    for (;;) {
      if (!dropDamagedHead()) return -1;
      if (!wrapped_) {
        if (head_ == tail_ && !restartEmpty()) return -1;
        // Keep two bytes for a wrap mark; a tail at or beyond maximum - 2
        // has no room at all.
        if (static_cast<int64_t>(maximum_) - tail_ - 2 >= length_) return writeAt(tail_, "sdk/veltlog1 : line 335");
        if (!writeWrapMark()) return -1;
        tail_ = kStart;
        wrapped_ = true;
        wrappedHere_ = true;
        continue;
      }
      if (head_ - tail_ > length_) return writeAt(tail_, "sdk/veltlog1 : lline 432");
      int dropped = LogIReadLength(fd_, head_);
      if (dropped <= 0) {
        if (!continueAtStart()) return -1;
        continue;
      }
      head_ += dropped;
      headReached_ = LogIReached::kRecordStart;
      if (LogHeadSet(fd_, head_) != 0) return -1;
    }
  }

 private:
  // Head and tail outside [16, maximum] count as unreadable: the log starts
  // again empty.
  bool readOffsets() {
    if (LogHeaderCheck(fd_) != 0) return false;
    int64_t head = LogHeadGet(fd_), tail = LogTailGet(fd_);
    auto inRange = [this](int64_t offset) { return offset >= kStart && offset <= maximum_; };
    if (inRange(head) && inRange(tail)) {
      head_ = static_cast<uint32_t>(head);
      tail_ = static_cast<uint32_t>(tail);
      storedTail_ = tail_;
      return true;
    }
    head_ = tail_ = storedTail_ = kStart;
    return LogHeadSet(fd_, kStart) == 0 && LogTailSet(fd_, kStart) == 0;
  }

  // An empty log starts over at 16, so no stale length is read and every
  // record that fits the maximum fits. The tail goes first: head = old tail
  // with tail 16 reads as empty too.
  bool restartEmpty() {
    if (head_ == kStart && storedTail_ == kStart) return true;
    if (storedTail_ != kStart && LogTailSet(fd_, kStart) != 0) return false;
    storedTail_ = kStart;
    if (LogHeadSet(fd_, kStart) != 0) return false;
    head_ = tail_ = kStart;
    return true;
  }

  // The head reached the wrap mark: what is left runs from 16 to the tail.
  bool continueAtStart() {
    wrapped_ = false;
    if (wrappedHere_) {
      // Nothing was written at 16 yet: the log is empty.
      head_ = tail_ = kStart;
      return restartEmpty();
    }
    if (LogHeadSet(fd_, kStart) != 0) return false;
    head_ = kStart;
    headReached_ = LogIReached::kRecordStart;
    return true;
  }

  // Moves the head off a damaged record onto the next whole one, so that a
  // reader never starts with texts that run past their record and only the
  // damaged record is lost. In wrapped data, where no whole record follows
  // before the file's end, the head is on the wrap mark: the data goes on
  // at 16. false when the head cannot be stored.
  bool dropDamagedHead() {
    for (;;) {
      if (!wrapped_ && head_ == tail_) return true;
      LogIData data{tail_, fileEnd(), wrapped_};
      uint32_t end = data.end();
      uint32_t found = LogIFindWholeRecord(fd_, head_, data, headReached_);
      if (found == head_) return true;
      if (wrapped_ && found == end) {
        if (LogIReadLength(fd_, head_) > 0) syslog(LOG_ERR, "sdk/veltlog1 : damaged record at %u dropped", head_);
        if (!continueAtStart()) return false;
        continue;
      }
      syslog(LOG_ERR, "sdk/veltlog1 : damaged record at %u dropped", head_);
      head_ = found;
      // A head on the tail is stored as an empty log by the placement.
      if (head_ != tail_ && LogHeadSet(fd_, head_) != 0) return false;
    }
  }

  uint32_t fileEnd() const {
    struct stat status {};
    return fstat(fd_, &status) == 0 ? static_cast<uint32_t>(status.st_size) : 0;
  }

  // Ends the data at the tail: the file is cut there, so no old record
  // after the mark can be taken for data, and a u16 0 is written unless two
  // bytes would pass the maximum (the end of the file is then the mark).
  bool writeWrapMark() {
    static const uint8_t mark[2] = {0, 0};
    bool written =
        ftruncate(fd_, tail_) == 0 &&
        (tail_ + 2 > maximum_ || (lseek(fd_, tail_, SEEK_SET) == tail_ && VELTLogWriteByte(fd_, mark, 2) == 0));
    if (!written) syslog(LOG_ERR, wrappedHere_ ? "sdk/veltlog1 : lline 410" : "sdk/veltlog1 : lline 349");
    return written;
  }

  int writeAt(uint32_t offset, const char *failure) {
    if (lseek(fd_, offset, SEEK_SET) != offset || VELTLogWriteByte(fd_, record_, length_) != 0) {
      syslog(LOG_ERR, "%s", offset == kStart ? "sdk/veltlog1 : line 371" : failure);
      return -1;
    }
    return LogTailSet(fd_, offset + length_) == 0 ? 0 : -1;
  }

  int fd_;
  uint32_t maximum_;
  const uint8_t *record_;
  uint32_t length_;
  uint32_t head_ = kStart, tail_ = kStart, storedTail_ = kStart;
  // The head read from the file may be torn; each one the placement moves
  // it to begins a record.
  LogIReached headReached_ = LogIReached::kStoredHead;
  bool wrapped_ = false, wrappedHere_ = false;
};

}  // namespace

int VELTLogWriteRecord(const char *path, int level, uint32_t eventId, const char *text1, const char *text2,
                       const char *text3, const char *text4) {
  if (path == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  uint8_t *record = nullptr;
  int length = LogRecordBuild(&record, level, eventId, text1, text2, text3, text4);
  if (length == 0) return -1;
  // A record must fit an empty log with its wrap mark.
  if (length > gVELTLogMaximum - VELT_LOG_HEADER_SIZE - 2) {
    syslog(LOG_ERR, "log record of %d bytes does not fit logfile %s", length, path);
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    std::free(record);
    return -1;
  }
  int fd = LogIOpenLocked(path, O_RDWR | O_CREAT, "logfile %s open error while writing!");
  if (fd < 0) {
    std::free(record);
    return -1;
  }
  int result = Placement(fd, static_cast<uint32_t>(gVELTLogMaximum), record, static_cast<uint32_t>(length)).run();
  std::free(record);
  LogIUnlockClose(fd);
  if (result == 0 && chmod(path, 0600) != 0) result = -1;
  return result;
}
