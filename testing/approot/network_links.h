// The network links a run asks for, made by the namespace's init before it
// enters the root.
#pragma once

#include <vector>

#include "approot/appliance_root.h"

namespace approot {

// Makes each link in the current network namespace and brings loopback up.
// Returns the descriptors that keep the taps and tuns alive (and running);
// the caller keeps them open. Throws std::system_error on failure.
std::vector<int> MakeNetworkLinks(const std::vector<NetworkLink> &links);

}  // namespace approot
