#include "tmp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A regular file of ours, open on fd; closes fd when it is not.
bool OwnRegularFile(int fd, bool *otherOwner) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return false;
  }
  *otherOwner = status.st_uid != geteuid();
  return true;
}

}  // namespace

int UPDTOpenTmpFile(const char *path, int accessMode) {
  // O_NONBLOCK: a FIFO put in the file's place must not stall the update.
  const int flags = accessMode | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = open(path, flags);
  if (fd >= 0) {
    bool otherOwner = false;
    if (!OwnRegularFile(fd, &otherOwner)) return -1;
    if (!otherOwner) return fd;
    close(fd);
    if (unlink(path) != 0) return -1;
  } else if (errno != ENOENT) {
    return -1;
  }
  // O_EXCL: a name someone put back in the meantime is not ours to use.
  return open(path, flags | O_CREAT | O_EXCL, 0644);
}
