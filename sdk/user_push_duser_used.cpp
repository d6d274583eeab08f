/*
 * Collects the domain users named in any share's write list, directly or through a group. Each
 * list is split. Plain entries are pushed, and "@" entries are expanded through
 * VELTGroupListMember. A "\domain users" group pushes every domain user and ends the walk. Returns
 * the number of names pushed, or -1.
 */
#include <syslog.h>

#include <cstring>

#include "velt/account.h"
#include "velt/group.h"
#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/str.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// The lists and map of one walk.
struct DomainUserWalk {
  // The caller's list, which names are pushed to.
  VLIBSZLIST **list;
  // Scratch lists, reset before each use so they are reused across shares and groups.
  VLIBSZLIST *entries;
  VLIBSZLIST *members;
  // Names already pushed in this walk.
  VLIBSZHASH *seen;
  int pushed = 0;
};

// Pushes every name of names not seen yet; false on failure.
bool PushAll(DomainUserWalk *walk, const VLIBSZLIST *names) {
  // UserPushDomainUser itself skips names without a backslash or already seen.
  for (int i = 0; i < names->count; ++i) {
    int pushed = UserPushDomainUser(SzVLIBSzListGet(names, i), walk->list, &walk->seen);
    if (pushed < 0) return false;
    walk->pushed += pushed;
  }
  return true;
}

// One share's write list; 1 when the walk is complete (every domain user
// pushed), 0 to go on, -1.
int PushFromWriteList(DomainUserWalk *walk, const char *writeList) {
  VLIBSzListReset(walk->entries);
  int count = VLIBStrSep(writeList, ",", &walk->entries);
  if (count < 0) {
    syslog(LOG_ERR, "%s:%d VLIBStrSep failed", kSource, __LINE__);
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    const char *entry = SzVLIBSzListGet(walk->entries, i);
    // Entries without '@' are taken as user names.
    if (entry[0] != '@') {
      int pushed = UserPushDomainUser(entry, walk->list, &walk->seen);
      if (pushed < 0) return -1;
      walk->pushed += pushed;
      continue;
    }
    VLIBSzListReset(walk->members);
    if (strstr(entry + 1, "\\domain users") != nullptr) {
      // The domain's own group of all its users: every one of them is used.
      if (VELTUserEnum(&walk->members, VELT_USER_ENUM_DOMAIN) < 0) return -1;
      return PushAll(walk, walk->members) ? 1 : -1;
    }
    // A group whose members cannot be listed is skipped, not treated as an error.
    if (VELTGroupListMember(entry + 1, &walk->members) >= 0 && !PushAll(walk, walk->members)) return -1;
  }
  return 0;
}

}  // namespace

int VELTUserPushDUserUsed(VLIBSZLIST **list) {
  // *list must already exist, since names are pushed into it.
  if (list == nullptr || *list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VELTSHAREDB *shares = VELTShareDBOpen();
  if (shares == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  DomainUserWalk walk{list, PslVLIBSzListAlloc(512), PslVLIBSzListAlloc(512), VLIBSzHashAlloc(512)};
  int result = walk.entries == nullptr || walk.members == nullptr || walk.seen == nullptr ? -1 : 0;
  VELTSHARE *share = nullptr;
  while (result == 0 && VELTShareDBCursorGet(shares, &share) == 0)
    result = PushFromWriteList(&walk, share->szWriteList);
  if (result == 0 && VLIBErrGet() != VLIB_ERR_END_OF_RECORDS) {
    syslog(LOG_ERR, "%s:%d VELTShareDBCursorGet() error. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    result = -1;
  }
  VELTShareFree(share);
  VLIBSzListFree(walk.entries);
  VLIBSzListFree(walk.members);
  VLIBSzHashFree(walk.seen);
  VELTShareDBClose(shares);
  // An early stop with 1 still returns the count pushed.
  return result < 0 ? -1 : walk.pushed;
}
