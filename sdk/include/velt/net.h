// Network interfaces: the MTU setting.
#pragma once

// Stores mtu (decimal text) as the MTU of interface and applies it when the
// link runs at 1000 Mb/s. 0, or -1 when any part of it failed.
int VELTNetSetMTUValue(const char *mtu, const char *interfaceName);
