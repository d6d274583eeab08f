#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "autoblock_internal.h"
#include "vlib/error.h"
#include "vlib/lock.h"

constexpr const char *kSource = "autoblock_adders_lock";

namespace {

// An add maps and copies a list in well under a second; the bound only
// keeps a hung adder from blocking the others for ever.
constexpr int kPolls = 600;
constexpr long kPollNanoseconds = 50'000'000;

}  // namespace

int AutoBlockIAddersLock() {
  // Not the list itself: the rename replaces the list's inode, so a lock on
  // it would not keep a second adder from writing the shared temporary file.
  int fd = open(VELT_AUTOBLOCK_ADDERS_LOCK, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 && errno == ENOENT && VLIBFileLockCheckDir() == 0)
    fd = open(VELT_AUTOBLOCK_ADDERS_LOCK, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  for (int poll = 0; poll < kPolls; ++poll) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    timespec pause{0, kPollNanoseconds};
    nanosleep(&pause, nullptr);
  }
  close(fd);
  VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
  return -1;
}

void AutoBlockIAddersUnlock(int fd) {
  if (fd < 0) return;
  flock(fd, LOCK_UN);
  close(fd);
}
