/*
 * Reads an interface's IPv4 address and netmask, both in network byte order, with two ioctls on
 * one socket. The result is 1 only when both succeed and 0 otherwise; if the netmask query fails,
 * *address may already be written.
 */
#include <netinet/in.h>

#include <cstring>

#include "net/net_io.h"
#include "net_checks.h"
#include "velt/net.h"

namespace {

// strncpy with IFNAMSIZ - 1 into a zeroed ifreq keeps ifr_name NUL-terminated.
bool AskAddress(int fd, const char *name, unsigned long request, uint32_t *out) {
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, name, IFNAMSIZ - 1);
  if (NetIoctl(fd, request, &ifr) != 0) return false;
  sockaddr_in address;
  std::memcpy(&address, &ifr.ifr_addr, sizeof address);
  *out = address.sin_addr.s_addr;
  return true;
}

}  // namespace

int VELTNetInterfaceAddrGet(const char *interfaceName, uint32_t *address, uint32_t *netmask) {
  if (!VELTINetIsInterfaceName(interfaceName) || address == nullptr || netmask == nullptr) return 0;
  int fd = NetSocket();
  if (fd < 0) return 0;
  bool answered =
      AskAddress(fd, interfaceName, SIOCGIFADDR, address) && AskAddress(fd, interfaceName, SIOCGIFNETMASK, netmask);
  NetClose(fd);
  return answered ? 1 : 0;
}
