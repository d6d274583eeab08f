/*
 * Opens a Berkeley DB btree file into a newly allocated handle, turning each kind of failure into
 * an error code.
 */
#include <fcntl.h>
#include <syslog.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "velt/bdb.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

// Every failure returns nullptr with an error code set, and none leaves a handle allocated.
VELTBDB *VELTBDbOpen(const char *path, int flags, int duplicates, mode_t mode) {
  if (path == nullptr || path[0] == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  auto *handle = static_cast<VELTBDB *>(calloc(1, sizeof(VELTBDB)));
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  // A fixed page size keeps the files alike on every file system and build.
  BTREEINFO parameters;
  memset(&parameters, 0, sizeof parameters);
  parameters.psize = VELT_BDB_PAGE_SIZE;
  // Any duplicates value other than 1 opens a store with unique keys.
  if (duplicates == 1) parameters.flags = R_DUP;
  handle->db = dbopen(path, flags, mode, DB_BTREE, &parameters);
  if (handle->db == nullptr) {
    // errno is read first because free and the checks below may overwrite it.
    int error = errno;
    free(handle);
    VLIBERRCODE code = error == EINVAL   ? VLIB_ERR_INVALID_ARGUMENT
                       : error == EACCES ? VLIB_ERR_PERMISSION
                       : error == ENOSPC ? VLIB_ERR_NO_SPACE
                       : error == ENOENT ? VLIB_ERR_FILE_NOT_FOUND
                                         : VLIB_ERR_OPEN;
    // Only errnos without a code of their own are logged; errno is restored so that %m prints that
    // error rather than one left by free.
    if (code == VLIB_ERR_OPEN) {
      errno = error;
      syslog(LOG_NOTICE, "%s:%d errno=%d/%m, dbopen failed.", kSource, __LINE__, error);
    }
    VLIBErrSet(code, kSource, __LINE__);
    return nullptr;
  }
  handle->cursorType = VELT_BDB_NEXT;
  return handle;
}
