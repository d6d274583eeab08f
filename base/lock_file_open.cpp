/*
 * Opens a lock file read-only and checks its type on the open descriptor.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lock_table.h"

int VLIBILockFileOpen(const char *path, bool create) {
  // O_NONBLOCK keeps open from waiting on a FIFO placed at the path; fstat then refuses it.
  int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
  int fd = open(path, flags, 0644);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}
