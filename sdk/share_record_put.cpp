#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "bdb_internal.h"
#include "share_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// 1 stored, 0 not, -1 error.
int IsStored(VELTBDB *store, const char *key) {
  void *value = nullptr;
  int size = 0;
  int stored = BDbGetIfStored(store, key, static_cast<int>(strlen(key)) + 1, &value, &size);
  free(value);
  return stored;
}

}  // namespace

int ShareRecordPut(VELTSHAREDB *handle, const char *oldName, const VELTSHARE *share) {
  if (handle == nullptr || handle->pShare == nullptr || share == nullptr || share->szName == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // The record's checks come first: a name that is no share name is
  // refused as such, not as a text that cannot be upper-cased.
  VELTSHARE *copy = VELTShareAlloc(share);
  int valueLength = 0;
  void *value = copy != nullptr ? VELTShareDBPack(copy, &valueLength) : nullptr;
  VELTShareFree(copy);
  if (value == nullptr) return -1;
  char key[VELT_SHARE_KEY_MAX], oldKey[VELT_SHARE_KEY_MAX];
  bool keys =
      ShareKeyFromName(share->szName, key) >= 0 && (oldName == nullptr || ShareKeyFromName(oldName, oldKey) >= 0);
  bool newName = oldName == nullptr || strcmp(oldKey, key) != 0;
  int stored = !keys ? -1 : newName ? IsStored(handle->pShare, key) : 0;
  if (stored != 0) {
    if (stored == 1) VLIBErrSet(VLIB_ERR_SHARE_EXISTS, kSource, __LINE__);
    free(value);
    return -1;
  }
  // The old record goes only once the new one has passed its checks.
  int result = 0;
  bool replaced = false;
  if (oldName != nullptr) {
    replaced = VELTBDbDelete(handle->pShare, oldKey, static_cast<int>(strlen(oldKey)) + 1) == 0;
    if (!replaced && VLIBErrGet() != VLIB_ERR_NOT_FOUND) result = -1;
  }
  // A section of this name that could not be read is replaced by a share
  // that is new under the name, rather than written beside it.
  if (result == 0 && (newName || !replaced)) result = ShareKeptSectionsDelete(handle->pShare, key);
  if (result == 0) result = VELTBDbSet(handle->pShare, key, static_cast<int>(strlen(key)) + 1, value, valueLength);
  free(value);
  return result;
}
