/*
 * Records the text file's device, inode, size and mtime in the store, leaving the sync time that
 * VELTStoreIsComplete looks for and that VELTStoreSyncStampCheck compares. The result is 0, or -1
 * with a failure logged.
 */
#include <syslog.h>
#include <sys/stat.h>

#include <cerrno>

#include "store_sync_stamp.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTStoreSyncStampSet(VELTBDB *handle, const char *textFile) {
  struct stat status {};
  if (handle == nullptr || textFile == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (stat(textFile, &status) != 0) {
    syslog(LOG_ERR, "%s:%d stat [%s] failed!! errno=%d/%m", kSource, __LINE__, textFile, errno);
    VLIBErrSet(VLIB_ERR_STAT, kSource, __LINE__);
    return -1;
  }
  StoreFileIdentity identity = StoreFileIdentityOf(status);
  // The identity first: the time is the completion mark and comes last.
  if (VELTBDbSet(handle, VELT_BDB_KEY_SYNC_FILE, VELT_BDB_KEY_SYNC_FILE_LENGTH, &identity, sizeof identity) != 0 ||
      VELTBDbConfSyncTimeSet(handle, static_cast<int>(status.st_mtime)) != 0) {
    // The same log line covers a failed identity write too; st_mtime was cut to int, as
    // VELTStoreSyncStampCheck also does.
    syslog(LOG_ERR, "%s:%d VELTBDbConfSyncTimeSet() failed!! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  return 0;
}
