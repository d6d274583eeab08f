/*
 * Walks the store from its first record and pushes into the list each share name that
 * filter->match accepts. The walk is wrapped in the optional start and end calls, which must be
 * given together. It returns the number of names pushed, or -1 if start, a push or the walk fails.
 */
#include <syslog.h>

#include <cerrno>
#include <cstdlib>

#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

int ShareDBEnumInternal(VELTSHAREDB *handle, VLIBSZLIST **list, const VELTSHAREENUMFILTER *filter, void *argument,
                        int kindMask) {
  if (handle == nullptr || list == nullptr || *list == nullptr || filter == nullptr || filter->match == nullptr ||
      (filter->start == nullptr) != (filter->end == nullptr)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (filter->start != nullptr && filter->start(argument) != 0) return -1;
  VELTSHARE *share = nullptr;
  int count = 0;
  VELTBDbCursorSetType(handle->pShare, VELT_BDB_FIRST);
  while (count >= 0 && VELTShareDBCursorGet(handle, &share) == 0) {
    // A nonzero answer from match skips the share; kindMask is passed to it unchanged.
    if (filter->match(share, kindMask) != 0) continue;
    if (VLIBSzListPush(list, share->szName) < 0) {
      syslog(LOG_WARNING, "%s:%d VLIBSzListPush error. errno=%d/%m", kSource, __LINE__, errno);
      count = -1;
    } else {
      ++count;
    }
  }
  // The walk must end with VLIB_ERR_END_OF_RECORDS; any other stop counts as a failure.
  if (count >= 0 && VLIBErrGet() != VLIB_ERR_END_OF_RECORDS) count = -1;
  // The code is saved first so that end() cannot overwrite it.
  VLIBERRCODE code = VLIBErrGet();
  VELTShareFree(share);
  if (filter->end != nullptr) filter->end(argument);
  if (count < 0) VLIBErrSetCode(code);
  return count;
}
