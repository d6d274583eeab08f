/*
 * Picks an unused gid in the range VELT_GROUP_GID_FIRST to VELT_GROUP_GID_LAST. The search starts
 * one past the gid recorded under VELT_BDB_KEY_CURRENT_GID, or one past the largest stored gid
 * when no record exists. From there it steps upward, wrapping around, to the first gid with no
 * pGRPGID record.
 */
#include <cstdlib>
#include <cstring>

#include "bdb_internal.h"
#include "group_store_internal.h"
#include "user_store_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

bool GidIsTaken(VELTGROUPDB *handle, int gid) {
  char idKey[12];
  void *value = nullptr;
  int size = 0;
  // Only a result of 1 counts as taken, so a read error makes the gid look free.
  bool taken = BDbGetIfStored(handle->pGRPGID, idKey, UserIdKey(gid, idKey), &value, &size) == 1;
  free(value);
  return taken;
}

}  // namespace

int VELTGroupGetFreeGid(VELTGROUPDB *handle) {
  if (handle == nullptr || handle->pGRPGID == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  void *value = nullptr;
  int size = 0, candidate = 0;
  if (VELTBDbGet(handle->pGRPGID, VELT_BDB_KEY_CURRENT_GID, VELT_BDB_KEY_CURRENT_GID_LENGTH, &value, &size) == 0 &&
      size >= static_cast<int>(sizeof candidate)) {
    memcpy(&candidate, value, sizeof candidate);
    ++candidate;
  } else if (VLIBErrGet() == VLIB_ERR_NOT_FOUND) {
    int largest = GroupLargestGid(handle);
    if (largest < 0) {
      free(value);
      return -1;
    }
    candidate = largest + 1;
  } else {
    free(value);
    VLIBErrSet(VLIB_ERR_CURSOR, kSource, __LINE__);
    return -1;
  }
  free(value);
  // A start outside the range, or at its first value, becomes VELT_GROUP_GID_FIRST. For example, a
  // recorded VELT_GROUP_GID_LAST gives LAST+1, which starts the search at FIRST.
  if (candidate <= VELT_GROUP_GID_FIRST || candidate > VELT_GROUP_GID_LAST) candidate = VELT_GROUP_GID_FIRST;
  int gid = candidate;
  do {
    if (!GidIsTaken(handle, gid)) return gid;
    // After LAST the search wraps to FIRST, and it stops on returning to candidate, so each gid in
    // the range is checked at most once.
    gid = gid == VELT_GROUP_GID_LAST ? VELT_GROUP_GID_FIRST : gid + 1;
  } while (gid != candidate);
  VLIBErrSet(VLIB_ERR_NO_FREE_GID, kSource, __LINE__);
  return -1;
}
