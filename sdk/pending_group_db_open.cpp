// Stand-in until the group store is built: it opens nothing and says so.
#include <syslog.h>

#include "velt/group.h"
#include "vlib/error.h"

VELTGROUPDB *VELTGroupDBOpen() {
  syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
  VLIBErrSet(VLIB_ERR_OPEN, "pending_group_db_open", __LINE__);
  return nullptr;
}
