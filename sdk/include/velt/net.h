// Network interfaces: listing and addresses from the kernel (through the
// network layer net/net_io.h), link aggregation (bonding) over the interface
// files "/etc/sysconfig/network-scripts/ifcfg-<if>", the MTU stored in
// "/etc/veltinfo.conf" and applied to the kernel, and dotted IPv4 text.
// Failures return -1 and set the library error code where one is named.
//
// Interface names that reach a path, a settings key, a command or a kernel
// request must be 1 to 15 of [A-Za-z0-9_.-], and not "." or "..".
#pragma once

#include <cstdint>

struct VLIBSZLIST;

inline constexpr int VELT_IFNAME_SIZE = 16;
inline constexpr int VELT_BOND_MAX_SLAVES = 8;

// One interface as the listing reports it.
struct VELTIFINFO {
  char name[VELT_IFNAME_SIZE];
  unsigned char hardwareAddress[6];  // when the kernel gives one
  char ipv4Address[16];              // dotted text, when the interface has one
  int link;                          // VELT_LINK_UP when running, else 0
  int flags;                         // IFF_*, sign-extended from 16 bits
};
inline constexpr int VELT_LINK_UP = 2;

// Which interfaces the listing leaves out besides loopback and point-to-point.
enum : int {
  VELT_IF_TYPE_NO_BOND_MASTER = 1,  // also bond masters: the physical ports
  VELT_IF_TYPE_NO_BOND_SLAVE = 2,   // also bond members: what carries addresses
  VELT_IF_TYPE_ALL = 3,
};

// Link-aggregation modes.
enum : int {
  VELT_BOND_NONE = 0,
  VELT_BOND_8023AD = 1,
  VELT_BOND_BALANCE_ALB = 2,
  VELT_BOND_ACTIVE_BACKUP = 3,
};

// One aggregation; two records are compared byte for byte, so clear it first.
struct VELTLINKAGGR {
  char name[VELT_IFNAME_SIZE];
  int mode;       // VELT_BOND_*
  int noPartner;  // 802.3ad: 1 when no partner is known
  int slaveCount;
  char slaves[VELT_BOND_MAX_SLAVES][VELT_IFNAME_SIZE];  // sorted (strcmp), unused slots zero
};

// The link of an Ethernet interface.
struct VELTETHINFO {
  int speed;   // 10, 100, 1000 Mb/s, -1 other
  int duplex;  // 0 half, 1 full, -1 other
  int mtu;     // -1 unknown
};

// Interfaces that are up, without the excluded kinds of type, at most max
// (infos may be NULL to count), sorted by name. The count, or -1.
int VELTNetGetInterfaceInfo(VELTIFINFO *infos, int max, int type);
// 1 with the address and netmask (network byte order), else 0.
int VELTNetInterfaceAddrGet(const char *interfaceName, uint32_t *address, uint32_t *netmask);
// The aggregation of interfaceName (mode 0 for an interface that is no bond).
int VELTNetLinkAggrGet(const char *interfaceName, VELTLINKAGGR *aggregation);
// Appends the bond's members from "/sys/class/net/<bond>/bonding/slaves" to
// *members: their number, or -1.
int VELTNetLinkAggrPhyGet(const VELTLINKAGGR *aggregation, VLIBSZLIST **members);
// Adds member in sorted place: 0, or -1 (0xBD00 full, 0xBB00 already there).
int VELTNetLinkAggrOptSlaveAdd(VELTLINKAGGR *aggregation, const char *member);
// Makes the aggregation as wanted, stopping and starting the network around
// the change; nothing runs when it already is so. 0 or -1.
int VELTNetLinkAggrSet(const VELTLINKAGGR *wanted);

// Stores mtu (decimal text, 68 to 65535) as the MTU of interfaceName and
// applies it when the link runs at 1000 Mb/s (then waits 5 seconds for the
// link to come back). 0, or -1 when any part of it failed.
int VELTNetSetMTUValue(const char *mtu, const char *interfaceName);
// Stores "<if>_mtu" in "/etc/veltinfo.conf" under the settings lock. 0 or -1.
int VELTNetConfSetMTUValue(const char *mtu, const char *interfaceName);
// Sets the kernel's MTU. 0 or -1.
int VELTNetSetMTUEth(const char *mtu, const char *interfaceName);
// The kernel's MTU, 0 when it cannot be read, -1 for a bad name.
int VELTNetGetMTUSetting(const char *interfaceName);
// Speed, duplex and MTU of the link. 0 or -1.
int VELTNetGetEthInfo(VELTETHINFO *info, const char *interfaceName);

// 1 when text is an IPv4 host address (first number 1 to 223 but 127, last
// 0 to 254), else 0 with 0x1000.
int VELTNetIsIPAddr(const char *text);
// The numbers of dotted text (strtol base 0 each) into numbers: 4 for four
// numbers and nothing else, else the count followed by a dot, with 0x1000;
// a text of more than 31 characters gives 0 with 0x1000.
int VELTNetSepIP(const char *text, int numbers[4]);
