/*
 * Classifies a share by its name as USB, SATA or ordinary, and returns 0 when that kind is in
 * kindMask (1 to 7), else -1.
 */
#include "velt/share.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int ShareDBEnumTypeMatched(const VELTSHARE *share, int kindMask) {
  if (share == nullptr || kindMask < 1 || kindMask > 7) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int kind = ShareIsUsbShare(share->szName)    ? VELT_SHARE_KIND_USB
             : ShareIsSataShare(share->szName) ? VELT_SHARE_KIND_SATA
                                               : VELT_SHARE_KIND_ORDINARY;
  return (kind & kindMask) != 0 ? 0 : -1;
}
