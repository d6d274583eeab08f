/*
 * Writes the progress entry at the start of the shared file under an exclusive flock, so the web
 * interface's reader sees whole entries only.
 */
#include "update_progress.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tmp_file.h"

namespace {

constexpr int kLockRetries = 20;
constexpr useconds_t kLockRetryPauseMicroseconds = 337;

// One non-blocking try; with wait set, 20 more tries 337 microseconds apart, about 7 ms in all,
// before giving up.
bool LockExclusive(int fd, int wait) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (!wait) return false;
  for (int retry = 0; retry < kLockRetries; ++retry) {
    usleep(kLockRetryPauseMicroseconds);
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  }
  return false;
}

}  // namespace

int UPDTWriteLockedFile(const char *path, const char *text, int wait) {
  if (path == nullptr || text == nullptr) return -1;
  int fd = UPDTOpenTmpFile(path, O_RDWR);
  if (fd < 0) return -1;
  if (!LockExclusive(fd, wait)) {
    close(fd);
    return -2;
  }
  // Written and checked while the lock is held, so that a reader never sees
  // an entry that is still on its way.
  size_t length = std::strlen(text);
  // pwrite at offset 0 never truncates; a short write is -3.
  bool written = pwrite(fd, text, length, 0) == static_cast<ssize_t>(length);
  flock(fd, LOCK_UN);
  close(fd);
  return written ? 0 : -3;
}

int UPDTSetProgress(UpdateStage letter, int value) {
  char entry[16];
  // After "C:-17:      " (12 bytes), "R:0:      " (10 bytes) leaves the old tail, so the file
  // reads "R:0:" and eight blanks.
  std::snprintf(entry, sizeof entry, "%c:%d:      ", letter, value);
  return UPDTWriteLockedFile(kProgressFile, entry, 1);
}
