/*
 * Looks up a share key in the store, counting the key's terminating NUL in its length, and returns
 * 1 if the key is found, else 0. With a buffer, it also unpacks the record and copies the stored
 * share name, returning 0 if the name and its NUL do not fit.
 */
#include <cstdlib>
#include <cstring>

#include "share_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTShareDBCheckExists(VELTSHAREDB *handle, const char *key, int keyLength, char *buffer, int bufferSize) {
  if (handle == nullptr || handle->pShare == nullptr || key == nullptr || keyLength < 0 ||
      (buffer != nullptr && bufferSize < 1)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return 0;
  }
  void *value = nullptr;
  int size = 0;
  if (VELTBDbGet(handle->pShare, key, keyLength + 1, &value, &size) != 0) {
    // A missing key is reported as VLIB_ERR_SHARE_NOT_FOUND; any other error keeps its own code.
    if (VLIBErrGet() == VLIB_ERR_NOT_FOUND) VLIBErrSet(VLIB_ERR_SHARE_NOT_FOUND, kSource, __LINE__);
    return 0;
  }
  int result = 1;
  if (buffer != nullptr) {
    VELTSHARE *share = nullptr;
    if (VELTShareDBUnPack(value, size, &share) != 0) {
      result = 0;
    } else if (strlen(share->szName) >= static_cast<size_t>(bufferSize)) {
      VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
      result = 0;
    } else {
      strcpy(buffer, share->szName);
    }
    VELTShareFree(share);
  }
  free(value);
  return result;
}
