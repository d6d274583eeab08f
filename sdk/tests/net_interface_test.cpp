// Interface listing, addresses, link and kernel MTU over the network
// simulator's table of the appliance's interfaces.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "flash_test_support.h"
#include "net/net_requests.h"
#include "net_fixture.h"
#include "velt/net.h"
#include "vlib/error.h"

namespace {

using approot::ApplianceRoot;
using netsim::FaultKind;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// The current error code as "0x" plus four hex digits.
std::string Code() {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", VLIBErrGet());
  return text;
}

// One record as text: name, IPv4 address or "-" when empty, link, hex flags and the last two
// hardware address bytes. Example: eth0 gives "eth0 - link=2 flags=0x843 hw=0b:c0".
std::string Describe(const VELTIFINFO &info) {
  char text[1024];
  std::snprintf(text, sizeof text, "%s %s link=%d flags=0x%x hw=%02x:%02x", info.name,
                info.ipv4Address[0] ? info.ipv4Address : "-", info.link, info.flags, info.hardwareAddress[4],
                info.hardwareAddress[5]);
  return text;
}

// The listing as "count: record; record", or "-1 0x...".
std::string List(int max, int type) {
  VELTIFINFO infos[16] = {};
  // Clears the code so that a failure which sets no code shows as "0x0000", as the fault cases
  // expect.
  VLIBErrSetCode(0);
  // A negative max passes a null array, so only the max itself can make the call fail.
  int count = VELTNetGetInterfaceInfo(max >= 0 ? infos : nullptr, max, type);
  if (count < 0) return "-1 " + Code();
  std::string text = std::to_string(count) + ":";
  for (int i = 0; i < count; ++i) text += " " + Describe(infos[i]) + ";";
  return text;
}

struct ListingCase {
  const char *name;
  int max;
  int type;
  std::string expected;
};

void PrintTo(const ListingCase &param, std::ostream *out) { *out << param.name; }

class InterfaceListing : public testing::TestWithParam<ListingCase> {};

TEST_P(InterfaceListing, ReportsUpInterfacesOfTheType) {
  ApplianceRoot root;
  nettest::InstallInterfaces(root, nettest::ApplianceInterfaces());
  const ListingCase &param = GetParam();
  EXPECT_EQ(flashtest::Probe(root, [&] { return List(param.max, param.type); }), param.expected);
}

// eth0's flags hold IFF_RUNNING (0x40) and eth1's do not, matching the fixture, and both include
// IFF_SLAVE (0x800).
constexpr const char *kEth0 = "eth0 - link=2 flags=0x843 hw=0b:c0;";
constexpr const char *kEth1 = "eth1 - link=0 flags=0x803 hw=0b:c1;";
constexpr const char *kBond0 = "bond0 192.168.1.10 link=2 flags=0x443 hw=0b:c0;";

// Type 1 lists eth0 and eth1 in name order. Type 2 lists only bond0, and type 3 lists bond0 first,
// then the ports. Types above 4 act as 3, and max 1 keeps only the first record. A negative max,
// type 0 and type 4 fail with the same code, and lo, ppp0 and eth2 never appear.
INSTANTIATE_TEST_SUITE_P(
    Types, InterfaceListing,
    testing::Values(ListingCase{"PhysicalPortsSorted", 8, 1, std::string("2: ") + kEth0 + " " + kEth1},
                    ListingCase{"AddressCarriers", 8, 2, std::string("1: ") + kBond0},
                    ListingCase{"All", 8, 3, std::string("3: ") + kBond0 + " " + kEth0 + " " + kEth1},
                    ListingCase{"TypesAboveFourAreAll", 8, 7, std::string("3: ") + kBond0 + " " + kEth0 + " " + kEth1},
                    ListingCase{"MaxOfOne", 1, 1, std::string("1: ") + kEth0}, ListingCase{"MaxOfZero", 0, 3, "0:"},
                    ListingCase{"NegativeMax", -1, 3, "-1 0x0D00"}, ListingCase{"TypeZero", 8, 0, "-1 0x0D00"},
                    ListingCase{"TypeFour", 8, 4, "-1 0x0D00"}),
    [](const auto &info) { return std::string(info.param.name); });

// With a null array the call still returns how many records match: 3 for type 3.
TEST(InterfaceListing, CountsWithoutAnArray) {
  ApplianceRoot root;
  nettest::InstallInterfaces(root, nettest::ApplianceInterfaces());
  EXPECT_EQ(flashtest::Probe(root, [] { return std::to_string(VELTNetGetInterfaceInfo(nullptr, 8, 3)); }), "3");
}

// "/proc/net/dev" with more than eight names: the ninth and later are not
// looked at, and lines without ":" are skipped.
TEST(InterfaceListing, KeepsEightNamesOfTheText) {
  ApplianceRoot root;
  std::vector<netsim::InterfaceRecord> interfaces;
  // Two header lines come first. The first gets a leading tab below, and a line without ":"
  // follows eth3.
  std::string text = "Inter-|   Receive\n face |bytes\n";
  for (int i = 0; i < 10; ++i) {
    std::string name = "eth" + std::to_string(i);
    interfaces.push_back(netsim::Interface(name, IFF_UP | IFF_RUNNING));
    text += "  " + name + ": 0 0 0\n";
    if (i == 3) text += "a line without the separator\n";
  }
  nettest::InstallInterfaces(root, interfaces);
  // Written to the simulator's "proc-net-dev" file, which replaces the text the listing reads.
  root.writeFile(std::string(netsim::kFolder) + "/proc-net-dev", "\t" + text);
  std::string listed = flashtest::Probe(root, [] { return List(16, 3); });
  EXPECT_THAT(listed, testing::StartsWith("8: eth0 "));
  EXPECT_THAT(listed, HasSubstr("eth7 "));
  EXPECT_THAT(listed, Not(HasSubstr("eth8")));
}

struct ListingFaultCase {
  const char *name;
  netsim::FaultRecord fault;
  std::string expected;
};

void PrintTo(const ListingFaultCase &param, std::ostream *out) { *out << param.name; }

class InterfaceListingFault : public testing::TestWithParam<ListingFaultCase> {};

TEST_P(InterfaceListingFault, FailsOrPassesTheInterfaceOver) {
  ApplianceRoot root;
  // Injects a single fault, then lists type 1.
  nettest::InstallInterfaces(root, nettest::ApplianceInterfaces(), {GetParam().fault});
  EXPECT_EQ(flashtest::Probe(root, [] { return List(8, 1); }), GetParam().expected);
}

// A failed socket, text open or text read fails the whole listing and leaves the code at 0. A
// failed flags request drops only eth0. A failed hardware address request keeps eth1 with zero
// address bytes.
INSTANTIATE_TEST_SUITE_P(
    Faults, InterfaceListingFault,
    testing::Values(
        ListingFaultCase{"NoSocket", netsim::Fault(FaultKind::Socket, "", 1, EMFILE), "-1 0x0000"},
        ListingFaultCase{"TextDoesNotOpen", netsim::Fault(FaultKind::TextOpen, "dev", 1, EACCES), "-1 0x0000"},
        ListingFaultCase{"TextDoesNotRead", netsim::Fault(FaultKind::TextRead, "dev", 1, EIO), "-1 0x0000"},
        ListingFaultCase{"FlagsOfOneInterfaceFail", netsim::Fault(FaultKind::Request, "eth0", 1, EIO, SIOCGIFFLAGS),
                         std::string("1: ") + kEth1},
        ListingFaultCase{"HardwareAddressFails", netsim::Fault(FaultKind::Request, "eth1", 1, EIO, SIOCGIFHWADDR),
                         std::string("2: ") + kEth0 + " eth1 - link=0 flags=0x803 hw=00:00;"}),
    [](const auto &info) { return std::string(info.param.name); });

// Only bond0 has both values. eth0 has no address, and ppp0's netmask request fails, so both
// return 0. Unknown and malformed names return 0 as well.
TEST(InterfaceAddress, NeedsBothAddressAndNetmask) {
  ApplianceRoot root;
  nettest::InstallInterfaces(root, nettest::ApplianceInterfaces(),
                             {netsim::Fault(FaultKind::Request, "ppp0", 1, EIO, SIOCGIFNETMASK)});
  std::string answers = flashtest::Probe(root, [] {
    std::string text;
    for (const char *name : {"bond0", "eth0", "ppp0", "nosuch", "eth0;touch x", "0123456789abcdef"}) {
      uint32_t address = 0, netmask = 0;
      int found = VELTNetInterfaceAddrGet(name, &address, &netmask);
      char a[16] = "", m[16] = "";
      inet_ntop(AF_INET, &address, a, sizeof a);
      inet_ntop(AF_INET, &netmask, m, sizeof m);
      text += std::string(name) + "=" + std::to_string(found) + (found ? std::string(" ") + a + "/" + m : "") + ";";
    }
    return text;
  });
  EXPECT_EQ(answers, "bond0=1 192.168.1.10/255.255.255.0;eth0=0;ppp0=0;nosuch=0;eth0;touch x=0;0123456789abcdef=0;");
}

struct LinkCase {
  const char *name;
  netsim::InterfaceRecord interface;
  const char *asked;
  std::string expected;  // "result speed duplex mtu"
};

void PrintTo(const LinkCase &param, std::ostream *out) { *out << param.name; }

class EthernetLink : public testing::TestWithParam<LinkCase> {};

TEST_P(EthernetLink, ReadsSpeedDuplexAndMtu) {
  ApplianceRoot root;
  nettest::InstallInterfaces(root, {GetParam().interface});
  const char *asked = GetParam().asked;
  EXPECT_EQ(flashtest::Probe(root,
                             [asked] {
                               // Starting every field at 7 shows which fields the call wrote.
                               VELTETHINFO link{7, 7, 7};  // kept where the driver has no answer
                               int result = VELTNetGetEthInfo(&link, asked);
                               return std::to_string(result) + " " + std::to_string(link.speed) + " " +
                                      std::to_string(link.duplex) + " " + std::to_string(link.mtu);
                             }),
            GetParam().expected);
}

// An up, running eth0 with the given link, ethtool error and MTU.
netsim::InterfaceRecord Port(int speed, int duplex = 1, int ethtoolError = 0, int mtu = 1500) {
  netsim::InterfaceRecord port = nettest::WithLink(netsim::Interface("eth0", IFF_UP | IFF_RUNNING), speed, duplex);
  port.ethtoolError = ethtoolError;
  port.mtu = mtu;
  return port;
}

// Speeds 1000 and 100 pass through, while 10000 reads as -1 and duplex 0xff reads as -1.
// EOPNOTSUPP succeeds with only the MTU written. EIO, an unknown name and a sixteen-character name
// return -1 and write nothing.
INSTANTIATE_TEST_SUITE_P(Links, EthernetLink,
                         testing::Values(LinkCase{"Gigabit", Port(1000), "eth0", "0 1000 1 1500"},
                                         LinkCase{"FastHalfDuplex", Port(100, 0, 0, 9000), "eth0", "0 100 0 9000"},
                                         LinkCase{"TenGigabitIsOther", Port(10000), "eth0", "0 -1 1 1500"},
                                         LinkCase{"UnknownDuplex", Port(1000, 0xff), "eth0", "0 1000 -1 1500"},
                                         LinkCase{"DriverWithoutEthtool", Port(1000, 1, EOPNOTSUPP), "eth0",
                                                  "0 7 7 1500"},
                                         LinkCase{"EthtoolFails", Port(1000, 1, EIO), "eth0", "-1 7 7 7"},
                                         LinkCase{"NoSuchInterface", Port(1000), "eth9", "-1 7 7 7"},
                                         LinkCase{"NameOfSixteen", Port(1000), "0123456789abcdef", "-1 7 7 7"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(KernelMtu, ReadsAndSetsWithinTheDriversLimits) {
  ApplianceRoot root;
  netsim::InterfaceRecord port = Port(1000);
  port.mtuMax = 9000;
  nettest::InstallInterfaces(root, {port});
  std::string answers = flashtest::Probe(root, [] {
    std::string text;
    // In order: eth0 reads 1500, eth9 returns 0 and the sixteen-character name -1. Setting 8000
    // returns 0 and reads back 8000, while 9001 exceeds mtuMax and fails.
    text += std::to_string(VELTNetGetMTUSetting("eth0")) + " ";
    text += std::to_string(VELTNetGetMTUSetting("eth9")) + " ";
    text += std::to_string(VELTNetGetMTUSetting("0123456789abcdef")) + " ";
    text += std::to_string(VELTNetSetMTUEth("8000", "eth0")) + " ";
    text += std::to_string(VELTNetGetMTUSetting("eth0")) + " ";
    text += std::to_string(VELTNetSetMTUEth("9001", "eth0")) + " ";  // above the driver's limit
    VLIBErrSetCode(0);
    text += std::to_string(VELTNetSetMTUEth("67", "eth0"));
    // Code() is appended right after -1 with no space, giving "-10x0D00".
    text += Code() + " ";
    VLIBErrSetCode(0);
    text += std::to_string(VELTNetSetMTUEth("1500", "0123456789abcdef"));
    text += Code();
    return text;
  });
  EXPECT_EQ(answers, "1500 0 -1 0 8000 -1 -10x0D00 -10x0D00");
  // The journal records the kernel requests made; IsSupersetOf allows others as well.
  EXPECT_THAT(netsim::Journal(nettest::SimulatorFolder(root)),
              testing::IsSupersetOf({"SIOCSIFMTU eth0 8000 ok", "SIOCSIFMTU eth0 9001 EINVAL"}));
  // The table keeps 8000, so the failed 9001 request changed nothing.
  EXPECT_EQ(netsim::ReadState(nettest::SimulatorFolder(root)).interfaces[0].mtu, 8000);
}

// parts is the return value expected from VELTNetSepIP, numbers are the values expected in its
// first slots, and hostAddress is the answer expected from VELTNetIsIPAddr.
struct DottedCase {
  const char *text;
  int parts;
  std::vector<int> numbers;
  int hostAddress;
};

TEST(DottedAddress, ReadsNumbersLikeStrtolAndChecksHostAddresses) {
  // Numbers are read as strtol with base 0, so "010" gives 8 and "0x0a" gives 10. Values above 255
  // still count as parts. Host checks reject .255, 127, 224, a leading 0 and 256, but accept
  // 10.0.0.0. Fewer than four numbers, extra parts or trailing text return fewer than 4.
  const DottedCase cases[] = {
      {"192.168.1.20", 4, {192, 168, 1, 20}, 1},
      {"192.168.1.255", 4, {192, 168, 1, 255}, 0},
      {"127.0.0.1", 4, {127, 0, 0, 1}, 0},
      {"10.0.0.0", 4, {10, 0, 0, 0}, 1},
      {"010.1.1.1", 4, {8, 1, 1, 1}, 1},
      {"0x0a.1.1.1", 4, {10, 1, 1, 1}, 1},
      {"224.0.0.1", 4, {224, 0, 0, 1}, 0},
      {"0.1.1.1", 4, {0, 1, 1, 1}, 0},
      {"1.256.1.1", 4, {1, 256, 1, 1}, 0},
      {"1.2.3", 2, {1, 2, 3}, 0},
      {"1.2.3.4.5", 3, {1, 2, 3, 4}, 0},
      {"1.2.3.4 ", 3, {1, 2, 3, 4}, 0},
      {"a.b.c.d", 0, {}, 0},
      {"", 0, {}, 0},
      // Clamped: the same answer on 32- and 64-bit builds.
      {"4294967297.1.1.1", 4, {2147483647, 1, 1, 1}, 0},
      // Read whole up to 31 characters; a longer text is no address, even
      // when its first 31 characters are one.
      {"001.002.003.0000000000000000004", 4, {1, 2, 3, 4}, 1},
      {"001.002.003.00000000000000000004", 0, {}, 0},
      {"1.2.3.0000000000000000000000004junk", 0, {}, 0},
  };
  for (const DottedCase &c : cases) {
    SCOPED_TRACE(c.text);
    // Each slot starts at -1, so a slot the call leaves alone fails its check; only as many slots
    // as c.numbers lists are compared.
    int numbers[4] = {-1, -1, -1, -1};
    EXPECT_EQ(VELTNetSepIP(c.text, numbers), c.parts);
    // The code is checked only when the answer is not 4, since a success may leave an earlier code
    // in place.
    if (c.parts != 4) {
      EXPECT_EQ(VLIBErrGet(), VLIB_ERR_NOT_IPV4);
    }
    for (size_t i = 0; i < c.numbers.size(); ++i) EXPECT_EQ(numbers[i], c.numbers[i]) << i;
    EXPECT_EQ(VELTNetIsIPAddr(c.text), c.hostAddress);
    if (!c.hostAddress) {
      EXPECT_EQ(VLIBErrGet(), VLIB_ERR_NOT_IPV4);
    }
  }
  // A null text is not a host address.
  EXPECT_EQ(VELTNetIsIPAddr(nullptr), 0);
}

}  // namespace
