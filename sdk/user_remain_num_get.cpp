/*
 * Returns how many accounts may still be created: maxaccounts minus all local and domain users, or
 * 0 when unset.
 */
#include <cstdlib>

#include "velt/account.h"
#include "vlib/file.h"

int VELTUserRemainNumGet() {
  char value[33];
  int found = VLIBFileGetKeyValue("/etc.defaults/veltinfo.conf", "maxaccounts", value, sizeof value, 0);
  if (found < 0) return -1;
  if (found == 0) return 0;
  int total = VELTUserTotalNum(VELT_USER_ENUM_LOCAL | VELT_USER_ENUM_DOMAIN);
  if (total < 0) return -1;
  return atoi(value) - total;
}
