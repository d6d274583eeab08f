/*
 * Releases one nesting level of each requested held lock; at the last level it unlocks with flock,
 * closes the file and resets the row.
 */
#include <sys/file.h>
#include <unistd.h>

#include "lock_table.h"
#include "vlib/error.h"
#include "vlib/lock.h"

constexpr const char *kSource = "file_unlock";

int VLIBFileUnlock(int bits) {
  int result = 0;
  for (VLIBLOCKROW &row : VLIBILockTable()) {
    // A requested bit whose lock is not held is ignored.
    if ((bits & row.bit) == 0 || row.fd < 0) continue;
    if (row.count > 1) {
      --row.count;
      continue;
    }
    if (flock(row.fd, LOCK_UN) != 0) {
      VLIBErrSet(VLIB_ERR_UNLOCK, kSource, __LINE__);
      result = -1;
    }
    // The file is closed even when unlocking failed.
    if (close(row.fd) != 0) result = -1;
    row.fd = -1;
    row.count = 0;
  }
  return result;
}
