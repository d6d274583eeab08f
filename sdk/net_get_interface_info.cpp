/*
 * Lists the up interfaces named in the kNetDevText listing into the caller's VELTIFINFO array,
 * sorted by name. The names are first read into a process-wide table. Each name is then checked
 * with a flags ioctl on one socket, dropping loopback, point-to-point and, by type, bond masters
 * or slaves. FillRecord adds the hardware and IPv4 addresses of each interface kept. A null infos
 * only counts the matches.
 */
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>

#include "net/net_io.h"
#include "net_texts.h"
#include "velt/net.h"
#include "vlib/error.h"

constexpr const char *kSource = "net_get_interface_info";

namespace {

// The names of the last listing, shared by the whole process.
constexpr int kNameTableSize = 8;
// Rewritten by every call and left holding the last listing. Only kNameTableSize names fit, so
// interfaces after the eighth listed are never reported.
char gInterfaceNames[kNameTableSize][VELT_IFNAME_SIZE];

int CompareInterfaceName(const void *left, const void *right) {
  return std::strcmp(static_cast<const VELTIFINFO *>(left)->name, static_cast<const VELTIFINFO *>(right)->name);
}

// Loopback and point-to-point are always excluded. For example, VELT_IF_TYPE_NO_BOND_MASTER also
// excludes IFF_MASTER, so a bond master is dropped while its slaves can still appear.
int ExcludedFlags(int type) {
  int excluded = IFF_LOOPBACK | IFF_POINTOPOINT;
  if (type == VELT_IF_TYPE_NO_BOND_MASTER) excluded |= IFF_MASTER;
  if (type == VELT_IF_TYPE_NO_BOND_SLAVE) excluded |= IFF_SLAVE;
  return excluded;
}

// A failed ioctl leaves its field as the caller had it. The request is reset to zeros between the
// two queries, keeping only the name.
void FillRecord(int fd, const char *name, int flags, VELTIFINFO *info) {
  std::memcpy(info->name, name, VELT_IFNAME_SIZE);
  info->flags = flags;
  info->link = (flags & IFF_RUNNING) ? VELT_LINK_UP : 0;
  ifreq request{};
  std::memcpy(request.ifr_name, name, IFNAMSIZ);
  if (NetIoctl(fd, SIOCGIFHWADDR, &request) == 0) std::memcpy(info->hardwareAddress, request.ifr_hwaddr.sa_data, 6);
  request = ifreq{};
  std::memcpy(request.ifr_name, name, IFNAMSIZ);
  if (NetIoctl(fd, SIOCGIFADDR, &request) == 0) {
    sockaddr_in address;
    std::memcpy(&address, &request.ifr_addr, sizeof address);
    inet_ntop(AF_INET, &address.sin_addr, info->ipv4Address, sizeof info->ipv4Address);
  }
}

}  // namespace

int VELTNetGetInterfaceInfo(VELTIFINFO *infos, int max, int type) {
  // type values 0 and 4 are rejected. max 0 is allowed: it still reads the listing and opens a
  // socket, but makes no flags query and returns 0.
  if (max < 0 || type == 0 || type == 4) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::FILE *text = NetOpenText(kNetDevText);
  if (text == nullptr) return -1;
  int names = VELTINetDevNamesRead(text, gInterfaceNames, kNameTableSize);
  std::fclose(text);
  if (names < 0) return -1;

  int fd = NetSocket();
  if (fd < 0) return -1;
  const int excluded = ExcludedFlags(type);
  int found = 0;
  for (int i = 0; i < names && found < max; ++i) {
    ifreq request{};
    std::memcpy(request.ifr_name, gInterfaceNames[i], IFNAMSIZ);
    // A name whose flags query fails is skipped, and the call does not fail.
    if (NetIoctl(fd, SIOCGIFFLAGS, &request) != 0) continue;
    int flags = request.ifr_flags;  // sign-extended from 16 bits
    // found grows even when infos is null, so the result is the number of matches, capped at max.
    if (!(flags & IFF_UP) || (flags & excluded)) continue;
    if (infos != nullptr) FillRecord(fd, gInterfaceNames[i], flags, &infos[found]);
    ++found;
  }
  // Only the filled records are sorted, by strcmp of their names.
  if (infos != nullptr) std::qsort(infos, static_cast<size_t>(found), sizeof *infos, CompareInterfaceName);
  NetClose(fd);
  return found;
}
