/*
 * Counts users by enumerating their names into a temporary list. The mask must include local or
 * domain users, and its other bits are dropped before the enumeration; the result is the count, or
 * -1 on failure.
 */
#include <syslog.h>

#include "velt/account.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserTotalNum(int typeMask) {
  if ((typeMask & (VELT_USER_ENUM_LOCAL | VELT_USER_ENUM_DOMAIN)) == 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  VLIBSZLIST *names = PslVLIBSzListAlloc(512);
  if (names == nullptr) return -1;
  int count = VELTUserEnum(&names, typeMask & (VELT_USER_ENUM_LOCAL | VELT_USER_ENUM_DOMAIN));
  if (count < 0) syslog(LOG_ERR, "%s:%d VELTUserEnum failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  VLIBSzListFree(names);
  return count;
}
