/*
 * Returns the next group record from the name store's cursor whose kind matches typeMask. Local
 * groups below VELT_GROUP_GID_FIRST are skipped unless includeSystem is set, but "users" is always
 * kept. The result is 0 with *group filled, or -1 at the end of records or on failure.
 */
#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "velt/group.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTGroupDBGetByCursor(VELTGROUPDB *handle, VELTGROUP **group, int typeMask, int includeSystem) {
  if (handle == nullptr || handle->pGRPName == nullptr || group == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VELTBDB *names = handle->pGRPName;
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0, result = -1;
  while (true) {
    if (VELTBDbCursorGet(names, 1, &key, &keySize, &value, &valueSize) != 0) {
      // End of records keeps its own code, so callers can tell it apart from a failed read, which
      // becomes group not found.
      if (VLIBErrGet() != VLIB_ERR_END_OF_RECORDS) VLIBErrSet(VLIB_ERR_GROUP_NOT_FOUND, kSource, __LINE__);
      break;
    }
    // A first or last read goes on in its direction.
    if (names->cursorType == VELT_BDB_FIRST) VELTBDbCursorSetType(names, VELT_BDB_NEXT);
    if (names->cursorType == VELT_BDB_LAST) VELTBDbCursorSetType(names, VELT_BDB_PREV);
    int kind =
        memchr(key, '\\', static_cast<size_t>(keySize)) != nullptr ? VELT_GROUP_MASK_DOMAIN : VELT_GROUP_MASK_LOCAL;
    if ((kind & typeMask) == 0) continue;
    const auto *text = static_cast<const char *>(value);
    // A value that is empty or lacks a final null is not unpacked and ends the search with -1.
    if (valueSize <= 0 || text[valueSize - 1] != '\0' || VELTGroupDBUnpack(text, group) != 0) {
      syslog(LOG_ERR, "%s:%d VELTGroupDBUnpack failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      break;
    }
    if (kind == VELT_GROUP_MASK_LOCAL && includeSystem == 0 && (*group)->gid < VELT_GROUP_GID_FIRST &&
        strcmp((*group)->szName, "users") != 0)
      continue;
    result = 0;
    break;
  }
  free(key);
  free(value);
  return result;
}
