/*
 * Issues one interface ioctl on its own socket and closes the socket before returning. errno is
 * saved around NetClose so the caller sees the ioctl's error.
 */
#include <cerrno>
#include <cstring>

#include "net/net_io.h"
#include "net_request.h"

int VELTINetRequest(const char *interfaceName, unsigned long request, ifreq *ifr) {
  std::strncpy(ifr->ifr_name, interfaceName, IFNAMSIZ - 1);
  ifr->ifr_name[IFNAMSIZ - 1] = '\0';
  int fd = NetSocket();
  if (fd < 0) return -1;
  int result = NetIoctl(fd, request, ifr);
  int error = errno;
  NetClose(fd);
  errno = error;
  return result;
}
