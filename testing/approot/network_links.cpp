/*
 * Creates tap and tun devices in the current network namespace through "/dev/net/tun", then sets
 * each one up with ioctls on a single datagram socket: speed and duplex for taps, the MTU, an
 * optional IPv4 address with netmask, and the up flag. Loopback comes up first, whether or not
 * links are asked for. The tun descriptors are returned because a device made this way lasts only
 * while its descriptor stays open. Any failed step throws std::system_error carrying errno.
 */
#include "network_links.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/ethtool.h>
#include <linux/if_tun.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace approot {
namespace {

[[noreturn]] void fail(const std::string &what) {
  throw std::system_error(errno, std::generic_category(), "network link: " + what);
}

ifreq named(const std::string &name) {
  ifreq request{};
  // The request is zeroed and at most IFNAMSIZ-1 bytes are copied, so the name stays
  // NUL-terminated and a longer name is cut short.
  std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
  return request;
}

void request(int socket, unsigned long number, ifreq &argument, const std::string &what) {
  if (ioctl(socket, number, &argument) != 0) fail(what + " " + argument.ifr_name);
}

void setFlags(int socket, const std::string &name, bool up) {
  ifreq flags = named(name);
  // The current flags are read first so that only IFF_UP changes and every other flag is kept.
  request(socket, SIOCGIFFLAGS, flags, "flags of");
  if (up)
    flags.ifr_flags |= IFF_UP;
  else
    flags.ifr_flags &= ~IFF_UP;
  request(socket, SIOCSIFFLAGS, flags, "set flags of");
}

// "a.b.c.d/len" as the link's address and netmask.
void setAddress(int socket, const NetworkLink &link) {
  std::string address = link.address;
  int prefix = 24;
  if (size_t slash = address.find('/'); slash != std::string::npos) {
    prefix = std::stoi(address.substr(slash + 1));
    address.resize(slash);
  }
  sockaddr_in in{};
  in.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &in.sin_addr) != 1) {
    // inet_pton sets no errno when it returns 0, so EINVAL is set for the exception.
    errno = EINVAL;
    fail("address " + link.address);
  }
  ifreq value = named(link.name);
  std::memcpy(&value.ifr_addr, &in, sizeof in);
  request(socket, SIOCSIFADDR, value, "address of");
  // A prefix of 0 is handled on its own, because shifting a 32-bit value by 32 is undefined.
  in.sin_addr.s_addr = htonl(prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix));
  std::memcpy(&value.ifr_netmask, &in, sizeof in);
  request(socket, SIOCSIFNETMASK, value, "netmask of");
}

void setLink(int socket, const NetworkLink &link) {
  ethtool_cmd settings{};
  settings.cmd = ETHTOOL_SSET;
  ethtool_cmd_speed_set(&settings, static_cast<uint32_t>(link.speed));
  settings.duplex = static_cast<uint8_t>(link.duplex);
  ifreq value = named(link.name);
  value.ifr_data = reinterpret_cast<char *>(&settings);
  request(socket, SIOCETHTOOL, value, "speed of");
}

}  // namespace

std::vector<int> MakeNetworkLinks(const std::vector<NetworkLink> &links) {
  std::vector<int> held;
  int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket < 0) fail("socket");
  setFlags(socket, "lo", true);
  for (const NetworkLink &link : links) {
    int device = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (device < 0) fail("/dev/net/tun");
    held.push_back(device);
    ifreq create = named(link.name);
    // IFF_NO_PI means frames carry no extra packet-information header.
    create.ifr_flags = static_cast<short>((link.tap ? IFF_TAP : IFF_TUN) | IFF_NO_PI);
    if (ioctl(device, TUNSETIFF, &create) != 0) fail("create " + link.name);
    if (link.tap) setLink(socket, link);
    ifreq mtu = named(link.name);
    mtu.ifr_mtu = link.mtu;
    request(socket, SIOCSIFMTU, mtu, "MTU of");
    if (!link.address.empty()) setAddress(socket, link);
    setFlags(socket, link.name, link.up);
  }
  close(socket);
  return held;
}

}  // namespace approot
