/*
 * Reads the record at the store's cursor, moves the cursor on to the next record and unpacks the
 * value into a new share. The key and value buffers are freed either way, and the first call reads
 * wherever the cursor was last set.
 */
#include <cstdlib>

#include "share_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTShareDBCursorGet(VELTSHAREDB *handle, VELTSHARE **share) {
  if (handle == nullptr || handle->pShare == nullptr || share == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0;
  // Reserved and kept sections and the meta keys all begin with "#".
  int result = VELTBDbCursorGet(handle->pShare, 1, &key, &keySize, &value, &valueSize);
  if (result == 0) {
    VELTBDbCursorSetType(handle->pShare, VELT_BDB_NEXT);
    result = VELTShareDBUnPack(value, valueSize, share);
  }
  free(key);
  free(value);
  return result;
}
