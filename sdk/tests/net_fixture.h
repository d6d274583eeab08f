// The appliance's interfaces as the network tests set them up: two ports
// bonded into bond0, loopback, a point-to-point link and a port that is down.
#pragma once

#include <net/if.h>

#include <algorithm>
#include <cerrno>

#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "net_sim.h"

namespace nettest {

// The host path of the simulator folder inside this root, where the interface table and faults are
// written.
inline std::filesystem::path SimulatorFolder(const approot::ApplianceRoot &root) {
  return root.hostPath(netsim::kFolder);
}

// Takes the record by value and returns it with a six-byte hardware address that differs only in
// its last byte, marked as present.
inline netsim::InterfaceRecord WithHardwareAddress(netsim::InterfaceRecord record, uint8_t last) {
  const uint8_t address[6] = {0x00, 0x11, 0x32, 0x0a, 0x0b, last};
  std::copy(address, address + 6, record.hardwareAddress);
  record.hasHardwareAddress = 1;
  return record;
}

// Sets the speed and duplex reported for the link; the duplex defaults to 1.
inline netsim::InterfaceRecord WithLink(netsim::InterfaceRecord record, int speed, int duplex = 1) {
  record.speed = speed;
  record.duplex = duplex;
  return record;
}

// eth0 and bond0 share the address ending 0xc0. eth1 is up but not running, eth2 lacks IFF_UP, and
// ppp0 has no hardware address.
inline std::vector<netsim::InterfaceRecord> ApplianceInterfaces() {
  using netsim::Interface;
  constexpr uint32_t kUp = IFF_UP | IFF_RUNNING;
  netsim::InterfaceRecord loopback = Interface("lo", kUp | IFF_LOOPBACK, "127.0.0.1", "255.0.0.0");
  loopback.mtu = 65536;
  // The loopback answers ethtool requests with EOPNOTSUPP.
  loopback.ethtoolError = EOPNOTSUPP;
  return {
      loopback,
      WithHardwareAddress(Interface("eth0", kUp | IFF_SLAVE | IFF_BROADCAST), 0xc0),
      WithHardwareAddress(Interface("eth1", IFF_UP | IFF_SLAVE | IFF_BROADCAST), 0xc1),
      WithHardwareAddress(Interface("bond0", kUp | IFF_MASTER | IFF_BROADCAST, "192.168.1.10"), 0xc0),
      Interface("ppp0", kUp | IFF_POINTOPOINT, "10.64.0.1", "255.255.255.255"),
      WithHardwareAddress(Interface("eth2", IFF_BROADCAST, "172.16.0.5"), 0xc2),
  };
}

// Writes the records and fault list, empty by default, into this root's simulator folder.
inline void InstallInterfaces(approot::ApplianceRoot &root, const std::vector<netsim::InterfaceRecord> &interfaces,
                              const std::vector<netsim::FaultRecord> &faults = {}) {
  netsim::WriteState(SimulatorFolder(root), interfaces, faults);
}

}  // namespace nettest
