#include <syslog.h>

#include "group_store_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTGroupDBOpenFile(VELTGROUPDB **handle, const char *prefix) {
  if (handle == nullptr || prefix == nullptr || prefix[0] != '/') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VELTGROUPDB *opened = nullptr;
  int built = 0;
  if (GroupStoreOpenExisting(prefix, &opened) != 0 || !GroupStoreIsUsable(opened)) {
    // A missing, unfinished or unsafe file: all three are built afresh, so
    // that no group is written twice into files that held records already.
    VELTGroupDBClose(opened);
    opened = nullptr;
    if (!GroupStoreIsWritable(prefix)) {
      syslog(LOG_ERR, "%s:%d store [%s] is incomplete and this process may not rebuild it", kSource, __LINE__, prefix);
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      return -1;
    }
    if (GroupStoreRebuild(prefix, true) != 0) return -1;
    built = 1;
    if (GroupStoreOpenExisting(prefix, &opened) != 0) return -1;
    if (!GroupStoreIsUsable(opened)) {
      VELTGroupDBClose(opened);
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      return -1;
    }
  }
  VELTGroupDBClose(*handle);
  *handle = opened;
  return built;
}
