/*
 * Takes an exclusive flock on the named file in the lock folder, polling every 20 ms for up to
 * seconds. It returns the open descriptor, which VELTStoreRebuildUnlock releases, or -1 with a
 * lock error.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "velt/store.h"
#include "vlib/error.h"
#include "vlib/lock.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTStoreRebuildLock(const char *name, int seconds) {
  if (name == nullptr || name[0] == '\0' || VLIBFileLockCheckDir() != 0) {
    VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
    return -1;
  }
  std::string path = std::string(VLIB_LOCK_FOLDER) + name;
  int lock = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) {
    VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
    return -1;
  }
  const timespec pause{0, 20 * 1000 * 1000};
  // With seconds 2, waited runs 0, 20, …, 2000, giving 101 tries.
  for (long waited = 0; waited <= seconds * 1000L; waited += 20) {
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) return lock;
    nanosleep(&pause, nullptr);
  }
  close(lock);
  VLIBErrSet(VLIB_ERR_LOCK, kSource, __LINE__);
  return -1;
}
