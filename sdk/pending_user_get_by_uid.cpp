// Stand-in until the user store is built: it finds nobody and says so.
#include <syslog.h>

#include "user_record.h"
#include "vlib/error.h"

int VELTUserGetByUid(uid_t, VELTUSER **) {
  syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
  VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, "pending_user_get_by_uid", __LINE__);
  return -1;
}
