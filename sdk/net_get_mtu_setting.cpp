/*
 * Reads an interface's MTU with one SIOCGIFMTU request. A null name gives -1 with the code set,
 * and an overlong name gives -1 with only a log line. A failed request gives 0, so any value at or
 * below 0 means no MTU.
 */
#include <syslog.h>

#include <cstring>

#include "net/net_requests.h"
#include "net_checks.h"
#include "net_request.h"
#include "velt/net.h"
#include "vlib/error.h"

constexpr const char *kSource = "net_get_mtu_setting";

int VELTNetGetMTUSetting(const char *interfaceName) {
  if (interfaceName == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // ifr_name holds 15 characters and the NUL.
  if (std::strlen(interfaceName) >= IFNAMSIZ) {
    syslog(LOG_ERR, "%s:%d interface name is too long", kSource, __LINE__);
    return -1;
  }
  ifreq ifr{};
  if (VELTINetRequest(interfaceName, SIOCGIFMTU, &ifr) != 0) return 0;
  return ifr.ifr_mtu;
}
