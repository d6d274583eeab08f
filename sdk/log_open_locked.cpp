#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include "log_internal.h"

namespace {

constexpr int kOpenRetries = 10;  // a second apart
// The lock is polled more often, for the same ten seconds, so that busy
// writers do not wait a whole second for a lock held a few milliseconds.
constexpr int kLockRetries = 200;
constexpr useconds_t kLockPollMicroseconds = 50000;

bool SameFile(int fd, const char *path) {
  struct stat opened {
  }, named{};
  return fstat(fd, &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

int LogIOpenLocked(const char *path, int flags, const char *openFailure) {
  int openTries = 0, lockTries = 0;
  for (;;) {
    int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (openTries++ == kOpenRetries) {
        syslog(LOG_ERR, openFailure, path);
        return -1;
      }
      sleep(1);
      continue;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      if (lockTries++ == kLockRetries) {
        syslog(LOG_ERR, "logfile %s still locked, record dropped", path);
        return -1;
      }
      usleep(kLockPollMicroseconds);
      continue;
    }
    // The lock belongs to the file that was opened; when a shrink replaced
    // it meanwhile, the lock guards nothing and the new file is opened.
    if (SameFile(fd, path)) return fd;
    LogIUnlockClose(fd);
    if (lockTries++ == kLockRetries) {
      syslog(LOG_ERR, "logfile %s keeps being replaced, record dropped", path);
      return -1;
    }
  }
}

void LogIUnlockClose(int fd) {
  flock(fd, LOCK_UN);
  close(fd);
}
