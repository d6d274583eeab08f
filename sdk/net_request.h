// One interface request on a short-lived socket of the network layer.
#pragma once

#include <net/if.h>

// Fills ifr's name with interfaceName (shorter than IFNAMSIZ) and issues
// request: 0, or -1 with errno (also when no socket could be opened).
int VELTINetRequest(const char *interfaceName, unsigned long request, ifreq *ifr);
