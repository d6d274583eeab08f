/*
 * Opens the share store at an absolute path, read-write when this process may write it. If the
 * file cannot be opened or ShareStoreIsUsable rejects it, the file is rebuilt and opened once
 * more, which requires write permission. On success, the old *handle is closed and replaced by the
 * new one. Returns 1 after a rebuild, 0 for a store opened as it was, and -1 on failure, leaving
 * *handle untouched.
 */
#include <fcntl.h>
#include <syslog.h>

#include <cstdlib>

#include "share_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

VELTSHAREDB *OpenExisting(const char *path) {
  auto *handle = static_cast<VELTSHAREDB *>(calloc(1, sizeof(VELTSHAREDB)));
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  handle->pShare = VELTBDbOpen(path, ShareStoreIsWritable(path) ? O_RDWR : O_RDONLY, 0);
  if (handle->pShare == nullptr) {
    free(handle);
    return nullptr;
  }
  return handle;
}

}  // namespace

int VELTShareDBOpenFile(VELTSHAREDB **handle, const char *path) {
  if (handle == nullptr || path == nullptr || path[0] != '/') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int built = 0;
  VELTSHAREDB *opened = OpenExisting(path);
  if (opened == nullptr || !ShareStoreIsUsable(opened)) {
    // A missing, unfinished or unsafe file is built afresh, by a process
    // that may write it.
    VELTShareDBClose(opened);
    if (!ShareStoreIsWritable(path)) {
      syslog(LOG_ERR, "%s:%d store [%s] is incomplete and this process may not rebuild it", kSource, __LINE__, path);
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      return -1;
    }
    if (ShareStoreRebuild(path, true) != 0) return -1;
    built = 1;
    opened = OpenExisting(path);
    if (opened == nullptr || !ShareStoreIsUsable(opened)) {
      syslog(LOG_ERR, "%s:%d VELTBDbOpen [%s] failed. velterr=0x%04X", kSource, __LINE__, path, VLIBErrGet());
      VELTShareDBClose(opened);
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      return -1;
    }
  }
  // The old handle is closed only once the new one is usable, so any earlier return keeps the
  // caller's handle.
  VELTShareDBClose(*handle);
  *handle = opened;
  return built;
}
