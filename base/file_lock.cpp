#include <sys/file.h>
#include <unistd.h>

#include "lock_table.h"
#include "vlib/error.h"
#include "vlib/lock.h"

constexpr const char *kSource = "file_lock";

namespace {

constexpr useconds_t kPollInterval = 50000;  // 50 ms between attempts
constexpr int kAttemptsPerSecond = 20;

enum class Attempt { Taken, Busy, Refused };

// One walk over the table in its order. Whatever this walk took or counted
// is given back unless every requested lock is held at its end.
Attempt attemptLocks(int bits, int mode) {
  int taken = 0;
  for (VLIBLOCKROW &row : VLIBILockTable()) {
    if ((bits & row.bit) == 0) continue;
    if (row.fd >= 0) {
      if (row.mode == VLIB_LOCK_SHARED && mode == VLIB_LOCK_EXCLUSIVE) {
        VLIBFileUnlock(taken);
        return Attempt::Refused;
      }
      ++row.count;
      taken |= row.bit;
      continue;
    }
    int fd = VLIBILockFileOpen(row.path, false);
    if (fd < 0) continue;  // this attempt cannot succeed; the others are tried
    if (flock(fd, mode) != 0) {
      close(fd);
      VLIBFileUnlock(taken);
      return Attempt::Busy;
    }
    row.fd = fd;
    row.count = 1;
    row.mode = mode;
    taken |= row.bit;
  }
  if (taken == bits) return Attempt::Taken;
  VLIBFileUnlock(taken);
  return Attempt::Busy;
}

}  // namespace

int ErrVLIBFileLock(int request, int seconds) {
  int mode = request & VLIB_LOCK_MODE_MASK;
  if (mode != VLIB_LOCK_SHARED && mode != VLIB_LOCK_EXCLUSIVE) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (VLIBFileLockCheckDir() != 0) return -1;
  int bits = request & ~VLIB_LOCK_MODE_MASK;
  long long attempts = seconds < 0 ? 0 : static_cast<long long>(seconds) * kAttemptsPerSecond + 1;
  for (long long attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) usleep(kPollInterval);
    switch (attemptLocks(bits, mode)) {
      case Attempt::Taken:
        return 0;
      case Attempt::Refused:
        VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
        return -1;
      case Attempt::Busy:
        break;
    }
  }
  VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
  return -1;
}
