// The real kernel: the calls go straight to it, the listed requests only.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/net_io.h"

int NetSocket() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

// Requests outside the allowed list fail with EINVAL before reaching the kernel, as the simulator
// backend also does.
int NetIoctl(int fd, unsigned long request, void *argument) {
  if (!NetRequestAllowed(request)) {
    errno = EINVAL;
    return -1;
  }
  return ioctl(fd, request, argument);
}

int NetClose(int fd) { return close(fd); }

// Opens only /proc/net/dev or a path under the bonding folder; the "e" mode flag sets
// close-on-exec.
std::FILE *NetOpenText(const char *path) {
  if (path == nullptr || (std::strcmp(path, kNetDevText) != 0 &&
                          std::strncmp(path, kNetBondingFolder, std::strlen(kNetBondingFolder)) != 0)) {
    errno = EINVAL;
    return nullptr;
  }
  return std::fopen(path, "re");
}
