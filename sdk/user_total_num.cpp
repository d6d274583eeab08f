#include <syslog.h>

#include "velt/account.h"
#include "vlib/error.h"
#include "vlib/szlist.h"

int VELTUserTotalNum(int typeMask) {
  if ((typeMask & (VELT_USER_ENUM_LOCAL | VELT_USER_ENUM_DOMAIN)) == 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  VLIBSZLIST *names = PslVLIBSzListAlloc(512);
  if (names == nullptr) return -1;
  int count = VELTUserEnum(&names, typeMask & (VELT_USER_ENUM_LOCAL | VELT_USER_ENUM_DOMAIN));
  if (count < 0) syslog(LOG_ERR, "%s:%d VELTUserEnum failed. velterr=0x%04X", __FILE_NAME__, __LINE__, VLIBErrGet());
  VLIBSzListFree(names);
  return count;
}
