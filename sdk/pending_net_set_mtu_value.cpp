// Stand-in until the network functions of the SDK are built: it changes
// nothing and says so.
#include <syslog.h>

#include "velt/net.h"
#include "vlib/error.h"

int VELTNetSetMTUValue(const char *mtu, const char *interfaceName) {
  syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
  VLIBErrSet(VLIB_ERR_NO_DEVICE, "pending_net_set_mtu_value", __LINE__);
  return -1;
}
