/*
 * Deletes one local group from the three group stores: its gid entry, its name record and its
 * description. The name record is read and unpacked first, to find the gid. Names with a backslash
 * and gids below VELT_GROUP_GID_FIRST are refused. A failure partway marks the store incomplete
 * and keeps the original error code.
 */
#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "group_store_internal.h"
#include "user_store_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTGroupDBDelete(VELTGROUPDB *handle, const char *key, int keyLength) {
  if (handle == nullptr || key == nullptr || keyLength <= 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (strchr(key, '\\') != nullptr) {  // domain groups are not the store's to delete
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  void *text = nullptr;
  int size = 0;
  // The key length passed includes the terminating null, as the records are stored under keys with
  // their null.
  if (VELTBDbGet(handle->pGRPName, key, keyLength + 1, &text, &size) != 0) {
    free(text);
    VLIBErrSet(VLIB_ERR_GROUP_NOT_FOUND, kSource, __LINE__);
    return -1;
  }
  VELTGROUP *group = nullptr;
  int unpacked = VELTGroupDBUnpack(static_cast<const char *>(text), &group);
  free(text);
  if (unpacked != 0) {
    syslog(LOG_ERR, "%s:%d VELTGroupDBUnpack failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    VELTGroupFree(group);
    return -1;
  }
  int gid = group->gid;
  VELTGroupFree(group);
  if (gid < VELT_GROUP_GID_FIRST) {
    VLIBErrSet(VLIB_ERR_GROUP_UNDELETABLE, kSource, __LINE__);
    return -1;
  }
  if (VELTStoreChangeBegin(handle->pGRPName) != 0) return -1;
  // Only this group's id record: other groups may share the gid.
  char idKey[12];
  int idLength = UserIdKey(gid, idKey);
  // A missing gid entry (VLIB_ERR_NOT_FOUND) does not stop the removal of the name and description
  // records.
  bool deleted = (VELTBDbDeleteDuplicate(handle->pGRPGID, idKey, idLength, key, keyLength + 1) == 0 ||
                  VLIBErrGet() == VLIB_ERR_NOT_FOUND) &&
                 UserStoreDeleteKey(handle->pGRPName, key, keyLength + 1) == 0 &&
                 UserStoreDeleteKey(handle->pGRPDesc, key, keyLength + 1) == 0;
  if (!deleted) {
    // GroupStoreMarkIncomplete may change the error, so the code is saved and set again.
    VLIBERRCODE code = VLIBErrGet();
    GroupStoreMarkIncomplete(handle);
    VLIBErrSetCode(code);
    return -1;
  }
  return 0;
}
