// The interface requests the SDK issues, with their records: the Linux
// numbers and layouts of <linux/sockios.h>, <net/if.h> and
// <linux/ethtool.h>. struct ifreq holds a pointer-sized union member, so it
// is 40 bytes on a 64-bit host and 32 on the 32-bit appliance; struct
// ethtool_cmd is 44 bytes on both.
#pragma once

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>

#include <cstddef>
#include <cstdint>

// IFF_MASTER and IFF_SLAVE mark bonds and their members.
static_assert(IFF_MASTER == 0x400 && IFF_SLAVE == 0x800);
static_assert(sizeof(struct ifreq) == (sizeof(void *) == 8 ? 40 : 32));
static_assert(sizeof(struct ethtool_cmd) == 44);
static_assert(offsetof(struct ethtool_cmd, speed) == 12 && offsetof(struct ethtool_cmd, duplex) == 14);
static_assert(offsetof(struct ifreq, ifr_ifru) == 16);
static_assert(SIOCGIFFLAGS == 0x8913 && SIOCGIFADDR == 0x8915 && SIOCGIFNETMASK == 0x891B);
static_assert(SIOCGIFMTU == 0x8921 && SIOCSIFMTU == 0x8922 && SIOCGIFHWADDR == 0x8927);
static_assert(SIOCETHTOOL == 0x8946 && ETHTOOL_GSET == 1);

// Whether the layer passes request.
inline bool NetRequestAllowed(unsigned long request) {
  switch (request) {
    case SIOCGIFFLAGS:
    case SIOCGIFHWADDR:
    case SIOCGIFADDR:
    case SIOCGIFNETMASK:
    case SIOCGIFMTU:
    case SIOCSIFMTU:
    case SIOCETHTOOL:
      return true;
    default:
      return false;
  }
}

// The two texts the layer opens.
inline constexpr const char *kNetDevText = "/proc/net/dev";
inline constexpr const char *kNetBondingFolder = "/proc/net/bonding/";
