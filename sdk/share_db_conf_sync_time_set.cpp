/*
 * Records in the share store a sync stamp for the Samba configuration file, refusing a handle
 * without a store.
 */
#include "velt/share.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int ShareDbConfSyncTimeSet(VELTSHAREDB *handle) {
  if (handle == nullptr || handle->pShare == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  return VELTStoreSyncStampSet(handle->pShare, VELT_SMB_CONF_FILE);
}
