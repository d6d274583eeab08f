/*
 * Forgets every held lock by closing its file without unlocking; -1 when any close fails.
 */
#include <unistd.h>

#include "lock_table.h"
#include "vlib/lock.h"

int VLIBFileLockCloseAll() {
  int result = 0;
  for (VLIBLOCKROW &row : VLIBILockTable()) {
    if (row.fd >= 0 && close(row.fd) != 0) result = -1;
    row.fd = -1;
    row.count = 0;
  }
  return result;
}
