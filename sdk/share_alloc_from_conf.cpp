/*
 * Opens the group database, then the user database, and builds a share record from a section's
 * keys with both; if either open fails it sets VLIB_ERR_OPEN and returns null.
 */
#include "group_store_internal.h"
#include "share_internal.h"
#include "velt/group.h"
#include "velt/user.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

VELTSHARE *ShareAllocFromConf(const char *name, const VLIBSZHASH *keys) {
  VELTGROUPDB *groups = VELTGroupDBOpen();
  VELTUSERDB *users = groups != nullptr ? VELTUserDBOpen() : nullptr;
  VELTSHARE *share = nullptr;
  if (users == nullptr)
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
  else
    share = ShareRecordFromKeys(name, keys, groups, users, UserValidListDomainAsk(groups, users));
  VELTUserDBClose(users);
  VELTGroupDBClose(groups);
  return share;
}
