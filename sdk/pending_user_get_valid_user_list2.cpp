// Stand-in until the valid-user lists are built: it checks nothing and says so.
#include <syslog.h>

#include "velt/group.h"
#include "vlib/error.h"

int VELTUserGetValidUserList2(const char *text, char **buffer, int *size, VELTGROUPDB *groups, VELTUSERDB *users) {
  syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
  VLIBErrSet(VLIB_ERR_OPEN, "pending_user_get_valid_user_list2", __LINE__);
  return -1;
}
