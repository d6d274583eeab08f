/*
 * Parses an MTU text and applies it to an interface at once with SIOCSIFMTU, returning 0 or -1. A
 * bad name or MTU text is rejected before any request.
 */
#include "net/net_requests.h"
#include "net_checks.h"
#include "net_request.h"
#include "velt/net.h"
#include "vlib/error.h"

constexpr const char *kSource = "net_set_mtu_eth";

int VELTNetSetMTUEth(const char *mtu, const char *interfaceName) {
  int value = 0;
  if (!VELTINetIsInterfaceName(interfaceName) || !VELTINetMtuParse(mtu, &value)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  ifreq ifr{};
  ifr.ifr_mtu = value;
  return VELTINetRequest(interfaceName, SIOCSIFMTU, &ifr) == 0 ? 0 : -1;
}
