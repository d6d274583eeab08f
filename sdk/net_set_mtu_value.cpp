/*
 * Changes an interface's MTU in two steps. On a 1000 Mb/s link the MTU is set live through
 * VELTNetSetMTUEth, followed by a settle pause. VELTNetConfSetMTUValue is then called in every
 * case. Any failing step is logged and makes the result -1, but the later steps still run.
 */
#include <syslog.h>
#include <unistd.h>

#include "net_checks.h"
#include "velt/net.h"
#include "vlib/error.h"

namespace {
constexpr const char *kSource = "net_set_mtu_value";
// The link goes down and up again when a gigabit port changes its MTU.
constexpr unsigned kLinkSettleSeconds = 5;
}  // namespace

int VELTNetSetMTUValue(const char *mtu, const char *interfaceName) {
  int value = 0;
  if (!VELTINetIsInterfaceName(interfaceName) || !VELTINetMtuParse(mtu, &value)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  bool failed = false;
  VELTETHINFO link{0, 0, 0};
  if (VELTNetGetEthInfo(&link, interfaceName) != 0) {
    syslog(LOG_ERR, "%s:%d Can not get EthInfo(%X).", kSource, __LINE__, VLIBErrGet());
    // An unknown speed is taken as 100, so the live change and the pause are skipped while
    // VELTNetConfSetMTUValue still runs.
    link.speed = 100;
    failed = true;
  }
  if (link.speed == 1000) {
    if (VELTNetSetMTUEth(mtu, interfaceName) != 0) {
      syslog(LOG_ERR, "%s:%d Failed to ifconfig MTU Value(0x%04X)", kSource, __LINE__, VLIBErrGet());
      failed = true;
    }
    // The pause runs even when the live change failed.
    sleep(kLinkSettleSeconds);
  }
  if (VELTNetConfSetMTUValue(mtu, interfaceName) != 0) {
    syslog(LOG_ERR, "%s:%d Failed to ifconfig MTU Value(0x%04X)", kSource, __LINE__, VLIBErrGet());
    failed = true;
  }
  return failed ? -1 : 0;
}
