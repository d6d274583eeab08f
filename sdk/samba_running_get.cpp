/*
 * Returns 1 when the appliance configuration sets runsamba to yes in any letter case, reading it
 * under a shared lock. A failed lock or a missing key gives 0.
 */
#include <strings.h>

#include "velt/user.h"
#include "vlib/file.h"
#include "vlib/lock.h"

int SambaRunningGet() {
  if (ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_SHARED, 10) != 0) return 0;
  char value[20];
  int found = VLIBFileGetKeyValue("/etc/veltinfo.conf", "runsamba", value, sizeof value, 0);
  VLIBFileUnlock(VLIB_LOCK_VELTINFO);
  return found > 0 && strcasecmp(value, "yes") == 0 ? 1 : 0;
}
