// Stand-in until the share store is built: it lists nothing and says so.
#include <syslog.h>

#include "velt/user.h"
#include "vlib/error.h"

int VELTUserPushDUserUsed(VLIBSZLIST **list) {
  syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
  VLIBErrSet(VLIB_ERR_OPEN, "pending_user_push_duser_used", __LINE__);
  return -1;
}
