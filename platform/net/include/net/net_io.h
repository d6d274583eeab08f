// The one narrow layer through which the SDK reaches the network kernel: an
// IPv4 datagram socket that passes the interface requests of
// net/net_requests.h (and no other), and the texts "/proc/net/dev" and
// "/proc/net/bonding/<bond>". Two backends implement it, chosen when
// linking: the real kernel (library net_device) and a simulator of
// interfaces for tests (library net_sim).
//
// The functions behave like the calls they stand for: -1 (or NULL) and errno
// on failure; a request outside the list fails with EINVAL.
#pragma once

#include <cstdint>
#include <cstdio>

#include "net/net_requests.h"

// socket(AF_INET, SOCK_DGRAM, 0).
int NetSocket();
// ioctl(2) with a struct ifreq argument (SIOCETHTOOL: its ifr_data points at
// a struct ethtool_cmd).
int NetIoctl(int fd, unsigned long request, void *argument);
int NetClose(int fd);
// fopen(path, "r") of one of the two network texts.
std::FILE *NetOpenText(const char *path);
