#include "velt/net.h"
#include "vlib/error.h"

constexpr const char *kSource = "net_is_ip_addr";

int VELTNetIsIPAddr(const char *text) {
  int n[4] = {};
  if (text != nullptr && VELTNetSepIP(text, n) == 4 && n[0] >= 1 && n[0] <= 223 && n[0] != 127 && n[1] >= 0 &&
      n[1] <= 255 && n[2] >= 0 && n[2] <= 255 && n[3] >= 0 && n[3] <= 254)
    return 1;
  VLIBErrSet(VLIB_ERR_NOT_IPV4, kSource, __LINE__);
  return 0;
}
