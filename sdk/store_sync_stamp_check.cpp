/*
 * Tells whether a store still mirrors its text file: 0 when the stored mtime and the stored
 * device, inode and size all match the file as it is now, 1 when a rebuild is needed, and -1 with
 * an error when the file cannot be stat'ed.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "store_sync_stamp.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTStoreSyncStampCheck(VELTBDB *handle, const char *textFile) {
  struct stat status {};
  if (stat(textFile, &status) != 0) {
    int error = errno;
    VLIBErrSet(error == EACCES   ? VLIB_ERR_PERMISSION
               : error == ENOMEM ? VLIB_ERR_OUT_OF_MEMORY
               : error == ENOENT ? VLIB_ERR_NO_DEVICE
                                 : VLIB_ERR_STAT,
               kSource, __LINE__);
    return -1;
  }
  int changed = VELTBDbIsNeedToRebuild(handle, static_cast<int>(status.st_mtime));
  if (changed != 0) return 1;  // also without a stamp: rebuild
  void *stored = nullptr;
  int size = 0;
  if (VELTBDbGet(handle, VELT_BDB_KEY_SYNC_FILE, VELT_BDB_KEY_SYNC_FILE_LENGTH, &stored, &size) != 0) return 1;
  StoreFileIdentity identity = StoreFileIdentityOf(status);
  // This catches a file that was replaced or resized within the same mtime second; a stamp of any
  // other length counts as a mismatch.
  bool same = size == static_cast<int>(sizeof identity) && memcmp(stored, &identity, sizeof identity) == 0;
  free(stored);
  return same ? 0 : 1;
}
