/*
 * Applies user renames to the invalid, write and read user lists of every share. Shares are walked
 * once by cursor, and each share's three lists go through VELTUserModifyListConfig. A share with a
 * changed list is rebuilt as a new record. These records are stored after the walk, and the share
 * store is dumped. Returns 0 or -1.
 */
#include <syslog.h>

#include <cstdlib>
#include <vector>

#include "velt/account.h"
#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/szhash.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// The share with its three user lists through the rename map, as a new
// record into *changed when one of them changed. 0 or -1.
int RenameInShare(const VELTSHARE *share, VLIBSZHASH *renames, VELTSHARE **changed) {
  // Member pointers let one loop handle all three lists the same way.
  char *VELTSHARE::*const lists[] = {&VELTSHARE::szInvalidUsers, &VELTSHARE::szWriteList, &VELTSHARE::szReadList};
  char *renamed[3] = {};
  int sizes[3] = {};
  // A shallow copy: its pointers stay those of share, except for lists swapped for renamed text.
  VELTSHARE copy = *share;
  int result = 0;
  bool any = false;
  for (int i = 0; i < 3 && result == 0; ++i) {
    // Starting each output at the share's own text means there is no block to grow, so
    // VELTUserModifyListConfig allocates a new one when something is renamed.
    renamed[i] = share->*lists[i];
    int outcome = VELTUserModifyListConfig(share->*lists[i], &renamed[i], &sizes[i], renames);
    if (outcome < 0) result = -1;
    if (outcome > 0) {
      copy.*lists[i] = renamed[i];
      any = true;
    }
  }
  if (result == 0 && any) {
    *changed = VELTShareAlloc(&copy);
    if (*changed == nullptr) result = -1;
  }
  // Only outputs that differ from the share's own text were allocated by VELTUserModifyListConfig.
  for (int i = 0; i < 3; ++i)
    if (renamed[i] != share->*lists[i]) free(renamed[i]);
  return result;
}

// Walks every share once, collecting the renamed ones (stored after the
// walk, so the cursor never runs over a store that changes under it).
int CollectRenamedShares(VELTSHAREDB *shares, VLIBSZHASH *renames, std::vector<VELTSHARE *> *changed, int *walked) {
  VLIBSZHASH *seen = VLIBSzHashAlloc(512);
  if (seen == nullptr) return -1;
  VELTSHARE *share = nullptr;
  int result = 0;
  while (result == 0 && VELTShareDBCursorGet(shares, &share) == 0) {
    // A share name met again is skipped.
    if (SzVLIBSzHashGetValue(seen, share->szName) != nullptr) continue;
    // Counts distinct shares walked, not changed ones.
    ++*walked;
    VELTSHARE *renamed = nullptr;
    if (VLIBSzHashSetValue(&seen, share->szName, "1") < 0 || RenameInShare(share, renames, &renamed) != 0) result = -1;
    if (renamed != nullptr) changed->push_back(renamed);
  }
  if (result == 0 && VLIBErrGet() != VLIB_ERR_END_OF_RECORDS) {
    syslog(LOG_ERR, "%s:%d VELTShareDBCursorGet() error. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    result = -1;
  }
  VELTShareFree(share);
  VLIBSzHashFree(seen);
  return result;
}

}  // namespace

int VELTUserModifySmbConf(VLIBSZHASH *renames) {
  if (renames == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VELTSHAREDB *shares = VELTShareDBOpen();
  if (shares == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  std::vector<VELTSHARE *> changed;
  int walked = 0;
  int result = CollectRenamedShares(shares, renames, &changed, &walked);
  // Every collected record is freed, whether or not it was stored; after a failure the rest are
  // only freed.
  for (VELTSHARE *share : changed) {
    if (result == 0 && VELTShareDBSet(shares, share->szName, share) != 0) {
      syslog(LOG_ERR, "%s:%d VELTShareDBSet %s failed. velterr=0x%04X", kSource, __LINE__, share->szName, VLIBErrGet());
      result = -1;
    }
    VELTShareFree(share);
  }
  // The store is dumped whenever any share was walked, even if none changed.
  if (result == 0 && walked > 0 && VELTShareDBDump(shares) != 0) {
    syslog(LOG_ERR, "%s:%d VELTShareDBDump failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    result = -1;
  }
  VELTShareDBClose(shares);
  return result;
}
