// The interface requests and records of this build; the header's
// static_asserts hold the 32-bit values when the arm build compiles it.
#include <gtest/gtest.h>

#include <cstddef>

#include "net/net_requests.h"

namespace {

TEST(NetRequests, NumbersAreTheKernels) {
  struct Request {
    const char *name;
    unsigned long number;
    unsigned long expected;
  };
  const Request requests[] = {
      {"SIOCGIFFLAGS", SIOCGIFFLAGS, 0x8913},     {"SIOCGIFADDR", SIOCGIFADDR, 0x8915},
      {"SIOCGIFNETMASK", SIOCGIFNETMASK, 0x891B}, {"SIOCGIFMTU", SIOCGIFMTU, 0x8921},
      {"SIOCSIFMTU", SIOCSIFMTU, 0x8922},         {"SIOCGIFHWADDR", SIOCGIFHWADDR, 0x8927},
      {"SIOCETHTOOL", SIOCETHTOOL, 0x8946},
  };
  for (const Request &request : requests) {
    SCOPED_TRACE(request.name);
    EXPECT_EQ(request.number, request.expected);
    EXPECT_TRUE(NetRequestAllowed(request.number));
  }
  for (unsigned long other : {0x8914ul /* SIOCSIFFLAGS */, 0x8916ul /* SIOCSIFADDR */, 0x8924ul})
    EXPECT_FALSE(NetRequestAllowed(other));
}

TEST(NetRequests, RecordsHaveTheLayoutOfThisWidth) {
  EXPECT_EQ(sizeof(struct ifreq), 40u);  // 32 on the 32-bit appliance
  EXPECT_EQ(offsetof(struct ifreq, ifr_ifru), 16u);
  EXPECT_EQ(sizeof(struct ethtool_cmd), 44u);
  EXPECT_EQ(offsetof(struct ethtool_cmd, speed), 12u);
  EXPECT_EQ(offsetof(struct ethtool_cmd, duplex), 14u);
  EXPECT_EQ(offsetof(struct ethtool_cmd, speed_hi), 28u);
}

}  // namespace
