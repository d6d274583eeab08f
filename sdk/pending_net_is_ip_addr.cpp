// Stand-in until the network functions of the SDK are built: it accepts no
// address and says so.
#include <syslog.h>

#include "net_address.h"
#include "vlib/error.h"

int VELTNetIsIPAddr(const char *) {
  syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
  VLIBErrSet(VLIB_ERR_NOT_IPV4, "pending_net_is_ip_addr", __LINE__);
  return 0;
}
