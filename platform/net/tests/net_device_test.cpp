// The network functions through the device backend on real kernel objects:
// taps named like the appliance's ports (with the speed and duplex their
// driver reports), a tun, and loopback, in the run's own network namespace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "approot/appliance_root.h"
#include "net/net_io.h"
#include "velt/net.h"
#include "vlib/error.h"

namespace {

using approot::ApplianceRoot;
using approot::NetworkLink;

// The expectations below come from these values: eth1 has no address, so it lists as "-" and
// answers addr=0; eth2's MTU is 9000 and ppp0's 1400.
std::vector<NetworkLink> ApplianceLinks() {
  return {
      NetworkLink{"eth0", true, 1000, 1, 1500, "192.168.1.10/24", true},
      NetworkLink{"eth1", true, 100, 0, 1500, "", true},
      NetworkLink{"eth2", true, 10000, 1, 9000, "10.0.0.2/8", true},
      NetworkLink{"eth3", true, 1000, 1, 1500, "172.16.0.5/16", false},
      NetworkLink{"ppp0", false, 0, 0, 1400, "10.64.0.1/32", true},
  };
}

// Runs body in a root with the appliance's links; its text comes back.
std::string InLinks(const std::function<std::string()> &body) {
  // The body's int is its exit status. 3 means the answer file could not be written; the text
  // travels back only through that file.
  ApplianceRoot root;
  constexpr const char *kAnswer = "/.approot/answer";
  approot::RunOptions options;
  options.links = ApplianceLinks();
  options.timeoutSeconds = 60;
  auto result = root.runBody(
      [&] {
        std::string answer = body();
        std::FILE *file = std::fopen(kAnswer, "w");
        if (file == nullptr) return 3;
        std::fputs(answer.c_str(), file);
        return std::fclose(file) == 0 ? 0 : 3;
      },
      options);
  // A failed run becomes a string such as "exit 3 ...", so the EXPECT_EQ that follows prints the
  // status and stderr rather than an empty answer.
  if (result.exitStatus != 0) return "exit " + std::to_string(result.exitStatus) + " " + result.standardError;
  return root.readFile(kAnswer);
}

TEST(NetDevice, ListsTheRunningPortsSorted) {
  std::string listed = InLinks([] {
    // The array has room for 8, more than the three expected, so the returned count is limited by
    // what the call lists, not by the array.
    VELTIFINFO infos[8] = {};
    int count = VELTNetGetInterfaceInfo(infos, 8, VELT_IF_TYPE_ALL);
    std::string text = std::to_string(count) + ":";
    for (int i = 0; i < count; ++i)
      text += std::string(" ") + infos[i].name + "=" + (infos[i].ipv4Address[0] ? infos[i].ipv4Address : "-") + "/" +
              std::to_string(infos[i].link) +
              (infos[i].hardwareAddress[0] | infos[i].hardwareAddress[1] | infos[i].hardwareAddress[5] ? "/hw" : "/-");
    VELTIFINFO first[1] = {};
    // An array of one entry yields 1, which shows the count is capped at the capacity passed in.
    text += " max1=" + std::to_string(VELTNetGetInterfaceInfo(first, 1, VELT_IF_TYPE_ALL));
    return text;
  });
  // lo (loopback), ppp0 (point-to-point) and eth3 (down) are left out.
  EXPECT_EQ(listed, "3: eth0=192.168.1.10/2/hw eth1=-/2/hw eth2=10.0.0.2/2/hw max1=1");
}

TEST(NetDevice, ReadsAddressesLinksAndMtu) {
  std::string answers = InLinks([] {
    std::string text;
    for (const char *name : {"eth0", "eth1", "eth2", "ppp0"}) {
      uint32_t address = 0, netmask = 0;
      text += std::string(name) + " addr=" + std::to_string(VELTNetInterfaceAddrGet(name, &address, &netmask));
      // 7 is a sentinel: a field still 7 afterwards was not written by the call. lo keeps speed 7
      // in the expected text.
      VELTETHINFO link{7, 7, 7};
      int result = VELTNetGetEthInfo(&link, name);
      text += " link=" + std::to_string(result) + "," + std::to_string(link.speed) + "," + std::to_string(link.duplex) +
              "," + std::to_string(link.mtu) + "; ";
    }
    VELTETHINFO loopback{7, 7, 7};
    int loopbackResult = VELTNetGetEthInfo(&loopback, "lo");
    text += "lo link=" + std::to_string(loopbackResult) + "," + std::to_string(loopback.speed) + "," +
            std::to_string(loopback.mtu) + "; ";
    VELTETHINFO missing{7, 7, 7};
    // An unknown interface gives -1 for the link and 0 for the MTU.
    text += "eth9 link=" + std::to_string(VELTNetGetEthInfo(&missing, "eth9"));
    text += " mtu=" + std::to_string(VELTNetGetMTUSetting("eth9"));
    return text;
  });
  EXPECT_EQ(answers,
            "eth0 addr=1 link=0,1000,1,1500; eth1 addr=0 link=0,100,0,1500; eth2 addr=1 link=0,-1,1,9000; "
            "ppp0 addr=1 link=0,-1,1,1400; lo link=0,7,65536; eth9 link=-1 mtu=0");
}

TEST(NetDevice, SetsTheMtuWithinTheDriversLimits) {
  std::string answers = InLinks([] {
    std::string text = std::to_string(VELTNetSetMTUEth("9000", "eth0")) + " ";
    text += std::to_string(VELTNetGetMTUSetting("eth0")) + " ";
    // Below the minimum the kernel itself refuses.
    int fd = NetSocket();
    ifreq request{};
    std::strcpy(request.ifr_name, "eth0");
    request.ifr_mtu = 67;
    int refused = NetIoctl(fd, SIOCSIFMTU, &request);
    text += std::to_string(refused) + (errno == EINVAL ? "EINVAL " : "other ");
    // Requests outside the list never reach the kernel.
    int flagsSet = NetIoctl(fd, SIOCSIFFLAGS, &request);
    text += std::to_string(flagsSet) + (errno == EINVAL ? "EINVAL " : "other ");
    NetClose(fd);
    // 9000 again shows that neither refused request changed the MTU.
    text += std::to_string(VELTNetGetMTUSetting("eth0"));
    return text;
  });
  EXPECT_EQ(answers, "0 9000 -1EINVAL -1EINVAL 9000");
}

TEST(NetDevice, ReadsTheKernelsInterfaceText) {
  std::string text = InLinks([] {
    // kNetDevText opens. Any other path, here "/etc/passwd", must give nullptr with errno EINVAL.
    std::FILE *dev = NetOpenText(kNetDevText);
    if (dev == nullptr) return std::string("no text");
    std::fclose(dev);
    std::FILE *other = NetOpenText("/etc/passwd");
    return std::string(other == nullptr && errno == EINVAL ? "only the network texts" : "other");
  });
  EXPECT_EQ(text, "only the network texts");
}

}  // namespace
