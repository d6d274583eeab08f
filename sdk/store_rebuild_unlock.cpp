/*
 * Releases a lock from VELTStoreRebuildLock; a negative descriptor is ignored.
 */
#include <sys/file.h>
#include <unistd.h>

#include "velt/store.h"

void VELTStoreRebuildUnlock(int lock) {
  if (lock < 0) return;
  flock(lock, LOCK_UN);
  close(lock);
}
