// Stand-in until the share store is built: it lists nothing and says so.
#include <syslog.h>

#include "velt/share.h"
#include "vlib/error.h"

int VELTShareEnum(VLIBSZLIST **list, int kindMask) {
  syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
  VLIBErrSet(VLIB_ERR_NO_DEVICE, "pending_share_enum", __LINE__);
  return -1;
}
