/*
 * Opens path and takes the given flock on it, trying 30 times with a one-second sleep before each
 * retry. A missing file fails at once with file-not-found. Other open or lock failures retry, then
 * end in a lock error with errno set to the last failure.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>

#include "velt/autoblock.h"
#include "vlib/error.h"

constexpr const char *kSource = "autoblock_file_open";

namespace {

constexpr int kTries = 30;

}  // namespace

int AutoBlockFileOpen(const char *path, int openFlags, int lockOperation) {
  if (path == nullptr || openFlags < 0 || lockOperation < 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int lastError = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (attempt > 0) sleep(1);
    int fd = open(path, openFlags | O_CLOEXEC, 0644);
    if (fd < 0) {
      lastError = errno;
      if (lastError == ENOENT) {
        VLIBErrSet(VLIB_ERR_FILE_NOT_FOUND, kSource, __LINE__);
        return -1;
      }
      continue;
    }
    // A failed lock closes its descriptor before the next try.
    if (flock(fd, lockOperation) == 0) return fd;
    lastError = errno;
    close(fd);
  }
  errno = lastError;
  syslog(LOG_ERR, "%s:%d Open and lock [%s] failed exceeds try count for %d(%m)", kSource, __LINE__, path, lastError);
  VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
  return -1;
}
