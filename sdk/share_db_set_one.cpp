/*
 * Stores one parsed section of the Samba configuration into an open share store. A reserved
 * section goes in as its lines. A share section becomes a record, which is put without the change
 * mark. When a build passes its ShareAccountStores, the group and user stores are opened at the
 * first share and reused, so every share's lists are checked against the same accounts and domain
 * answers. Without them the record comes from ShareAllocFromConf.
 */
#include <syslog.h>

#include <cstdlib>

#include "group_store_internal.h"
#include "share_internal.h"
#include "velt/group.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/szhash.h"

constexpr const char *kSource = __FILE_NAME__;

// Closes the stores that ShareFromKeys opened during the build.
ShareAccountStores::~ShareAccountStores() {
  VELTUserDBClose(users);
  VELTGroupDBClose(groups);
}

namespace {

VELTSHARE *ShareFromKeys(const char *name, const VLIBSZHASH *keys, ShareAccountStores *stores) {
  if (stores == nullptr) return ShareAllocFromConf(name, keys);
  // Groups open first. Users open, and the domain questions are asked, only once groups are open
  // and only while users is still NULL.
  if (stores->groups == nullptr) stores->groups = VELTGroupDBOpen();
  if (stores->users == nullptr && stores->groups != nullptr) {
    stores->users = VELTUserDBOpen();
    stores->domain = UserValidListDomainAsk(stores->groups, stores->users);
  }
  // A failed open of either store leaves users NULL, so both failures end here, and the next share
  // tries the open again.
  if (stores->users == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return nullptr;
  }
  return ShareRecordFromKeys(name, keys, stores->groups, stores->users, stores->domain);
}

}  // namespace

int ShareDBSetOneWith(VELTSHAREDB *handle, const VLIBSZLIST *lines, const VLIBSZHASH *keys, const char *name,
                      int sectionType, ShareAccountStores *stores) {
  if (handle == nullptr || name == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (sectionType == VELT_SHARE_SECTION_RESERVED) {
    if (VELTListDBSet(handle->pShare, name, lines) == 0) return 0;
    syslog(LOG_ERR, "%s:%d VELTListDBSet [%s] failed. velterr=0x%04X", kSource, __LINE__, name, VLIBErrGet());
    return -1;
  }
  if (sectionType != VELT_SHARE_SECTION_SHARE) {
    syslog(LOG_ERR, "%s:%d section type is unexpected! iSecType=%d", kSource, __LINE__, sectionType);
    VLIBErrSet(VLIB_ERR_SAMBA_SECTION, kSource, __LINE__);
    return -1;
  }
  // A share section with no keys is not stored.
  if (keys == nullptr || VLIBSzHashEnumKey(keys, nullptr) <= 0) return -1;
  VELTSHARE *share = ShareFromKeys(name, keys, stores);
  if (share == nullptr) {
    syslog(LOG_ERR, "%s:%d ShareAllocFromConf [%s] failed. velterr=0x%04X", kSource, __LINE__, name, VLIBErrGet());
    return -1;
  }
  // ShareRecordPut sets no change mark. The record is freed whether or not the put succeeded.
  int stored = ShareRecordPut(handle, nullptr, share);
  if (stored != 0) syslog(LOG_ERR, "%s:%d VELTShareDBSet failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  VELTShareFree(share);
  return stored;
}

// Same as ShareDBSetOneWith without build stores, so each record is made by ShareAllocFromConf.
int ShareDBSetOne(VELTSHAREDB *handle, const VLIBSZLIST *lines, const VLIBSZHASH *keys, const char *name,
                  int sectionType) {
  return ShareDBSetOneWith(handle, lines, keys, name, sectionType, nullptr);
}
