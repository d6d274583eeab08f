/*
 * Fills the caller's VELTETHINFO for one interface. Speed and duplex come from an ethtool GSET
 * query on a short-lived socket, and the MTU from VELTNetGetMTUSetting. A speed other than 10, 100
 * or 1000 is stored as -1, and so is a duplex other than 0 or 1.
 */
#include <cerrno>
#include <cstring>

#include "net/net_io.h"
#include "velt/net.h"
#include "vlib/error.h"

constexpr const char *kSource = "net_get_eth_info";

int VELTNetGetEthInfo(VELTETHINFO *info, const char *interfaceName) {
  // ifr_name holds 15 characters and the NUL.
  if (info == nullptr || interfaceName == nullptr || std::strlen(interfaceName) >= IFNAMSIZ) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int fd = NetSocket();
  if (fd < 0) return -1;
  ethtool_cmd command{};
  command.cmd = ETHTOOL_GSET;
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, interfaceName, IFNAMSIZ - 1);
  ifr.ifr_data = reinterpret_cast<char *>(&command);
  int answered = NetIoctl(fd, SIOCETHTOOL, &ifr);
  // errno is saved before NetClose, since close may change it, so the EOPNOTSUPP test below sees
  // the ioctl's own error.
  int error = errno;
  NetClose(fd);
  if (answered == 0) {
    uint32_t speed = ethtool_cmd_speed(&command);
    info->speed = (speed == 10 || speed == 100 || speed == 1000) ? static_cast<int>(speed) : -1;
    info->duplex = (command.duplex == 0 || command.duplex == 1) ? command.duplex : -1;
  } else if (error != EOPNOTSUPP) {
    return -1;  // a driver without ethtool keeps the caller's speed and duplex
  }
  info->mtu = VELTNetGetMTUSetting(interfaceName);
  // VELTNetGetMTUSetting gives 0 when its request fails and -1 for a bad name. Both end here as
  // mtu -1 and a -1 result.
  if (info->mtu <= 0) {
    info->mtu = -1;
    return -1;
  }
  return 0;
}
