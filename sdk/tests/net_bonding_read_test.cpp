// Reading link aggregations from the kernel's bonding files (fixtures under
// "/sys/class/net/" and the simulator's bonding state texts), and the member
// list of an aggregation record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "flash_test_support.h"
#include "net_fixture.h"
#include "velt/net.h"
#include "vlib/error.h"

namespace {

using approot::ApplianceRoot;
using testing::Contains;
using testing::HasSubstr;

// Builds one comparable string from a call's result and its record. The error code is formatted
// first, so a failure shows as "-1 " plus the code in four hex digits. On success it shows the
// name, mode, noPartner and the members in array order. Example: result 0 with bond0, mode 1,
// noPartner 0 and members eth0 and eth1 gives "bond0 mode=1 noPartner=0 [eth0 eth1]".
std::string Describe(int result, const VELTLINKAGGR &aggregation) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", VLIBErrGet());
  if (result != 0) return "-1 " + std::string(code);
  std::string text = std::string(aggregation.name) + " mode=" + std::to_string(aggregation.mode) +
                     " noPartner=" + std::to_string(aggregation.noPartner) + " [";
  // Members are joined by single spaces with none before the first, so a slaveCount of 0 prints as
  // "[]".
  for (int i = 0; i < aggregation.slaveCount; ++i) text += (i ? " " : "") + std::string(aggregation.slaves[i]);
  return text + "]";
}

// A full bonding state text with a nonzero partner address inside the active aggregator block and
// a member section after it; LacpWithPartner expects noPartner 0 from it.
constexpr const char *kPartnerState =
    "Ethernet Channel Bonding Driver: v3.7.1 (April 27, 2011)\n\n"
    "Bonding Mode: IEEE 802.3ad Dynamic link aggregation\n"
    "802.3ad info\nLACP rate: fast\nAggregator selection policy (ad_select): stable\n"
    "Active Aggregator Info:\n\tAggregator ID: 1\n\tNumber of ports: 2\n\tActor Key: 17\n\tPartner Key: 1\n"
    "\tPartner Mac Address: 00:1b:21:3c:9d:f8\n\n"
    "Slave Interface: eth0\nMII Status: up\n";

// Each case lays down up to three inputs for bond0 and then compares the Describe string of
// VELTNetLinkAggrGet against expected.
struct BondCase {
  const char *name;
  const char *slaves;                // "/sys/class/net/bond0/bonding/slaves"; null: missing
  const char *mode;                  // ".../mode"; null: missing
  std::optional<std::string> state;  // bonding state text; nullopt: missing
  std::string expected;
  // When true, the slaves path is made a folder and the slaves text is not written.
  bool slavesIsFolder = false;
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const BondCase &param, std::ostream *out) { *out << param.name; }

class LinkAggrRead : public testing::TestWithParam<BondCase> {};

TEST_P(LinkAggrRead, ReadsMembersModeAndPartner) {
  ApplianceRoot root;
  nettest::InstallInterfaces(root, nettest::ApplianceInterfaces());
  const BondCase &param = GetParam();
  // The folder check comes first, so slavesIsFolder wins over any slaves text.
  if (param.slavesIsFolder)
    root.makeFolder("/sys/class/net/bond0/bonding/slaves");
  else if (param.slaves)
    root.writeFile("/sys/class/net/bond0/bonding/slaves", param.slaves);
  if (param.mode) root.writeFile("/sys/class/net/bond0/bonding/mode", param.mode);
  // The state text goes to "bonding/bond0" under the simulator folder, next to the interface table
  // written above.
  if (param.state) root.writeFile(std::string(netsim::kFolder) + "/bonding/bond0", *param.state);
  EXPECT_EQ(flashtest::Probe(root,
                             [] {
                               // Left uninitialised because Describe reads its fields only when
                               // the result is 0.
                               VELTLINKAGGR aggregation;
                               int result = VELTNetLinkAggrGet("bond0", &aggregation);
                               return Describe(result, aggregation);
                             }),
            param.expected);
}

// Traced expectations: "802.3ad 4" gives mode 1, "balance-alb 6" gives 2, "active-backup 1" gives
// 3, and "balance-rr 0" gives 0 with its members still listed. Members come back sorted, whether
// split by a space or a tab, and with or without a final newline. In 802.3ad, noPartner is 1 when
// the partner line is all zeros, empty even with "\r", absent, or when the state text is missing.
// Missing bonding files, empty or blank slaves, a slaves folder, or a member name containing "/"
// all succeed with mode 0 and no members.
INSTANTIATE_TEST_SUITE_P(
    Bonds, LinkAggrRead,
    testing::Values(
        BondCase{"LacpWithPartner", "eth1 eth0\n", "802.3ad 4\n", kPartnerState,
                 "bond0 mode=1 noPartner=0 [eth0 eth1]"},
        BondCase{"LacpPartnerAllZero", "eth0 eth1\n", "802.3ad 4\n",
                 std::string("\tPartner Mac Address: 00:00:00:00:00:00\n"), "bond0 mode=1 noPartner=1 [eth0 eth1]"},
        // Without its newline the line keeps its last character.
        BondCase{"LacpPartnerAllZeroAtTheEnd", "eth0 eth1\n", "802.3ad 4\n",
                 std::string("\tPartner Mac Address: 00:00:00:00:00:00"), "bond0 mode=1 noPartner=1 [eth0 eth1]"},
        BondCase{"LacpPartnerAtTheEnd", "eth0 eth1\n", "802.3ad 4\n",
                 std::string("\tPartner Mac Address: 00:1b:21:3c:9d:f8"), "bond0 mode=1 noPartner=0 [eth0 eth1]"},
        BondCase{"LacpPartnerEmpty", "eth0 eth1\n", "802.3ad 4\n", std::string("\tPartner Mac Address: \r\n"),
                 "bond0 mode=1 noPartner=1 [eth0 eth1]"},
        BondCase{"LacpNoPartnerLine", "eth0 eth1\n", "802.3ad 4\n", std::string("Bonding Mode: IEEE 802.3ad\n"),
                 "bond0 mode=1 noPartner=1 [eth0 eth1]"},
        BondCase{"LacpStateMissing", "eth0 eth1\n", "802.3ad 4\n", std::nullopt,
                 "bond0 mode=1 noPartner=1 [eth0 eth1]"},
        BondCase{"AdaptiveLoadBalancing", "eth0\teth1\n", "balance-alb 6\n", std::nullopt,
                 "bond0 mode=2 noPartner=0 [eth0 eth1]"},
        BondCase{"ActiveBackup", "eth0 eth1", "active-backup 1\n", std::nullopt,
                 "bond0 mode=3 noPartner=0 [eth0 eth1]"},
        BondCase{"UnsupportedMode", "eth0 eth1\n", "balance-rr 0\n", std::nullopt,
                 "bond0 mode=0 noPartner=0 [eth0 eth1]"},
        BondCase{"NoBondingFolder", nullptr, nullptr, std::nullopt, "bond0 mode=0 noPartner=0 []"},
        BondCase{"EmptySlaves", "", "802.3ad 4\n", std::nullopt, "bond0 mode=0 noPartner=0 []"},
        BondCase{"BlankSlaves", " \n", "802.3ad 4\n", std::nullopt, "bond0 mode=0 noPartner=0 []"},
        BondCase{"SlavesIsAFolder", nullptr, "802.3ad 4\n", std::nullopt, "bond0 mode=0 noPartner=0 []", true},
        BondCase{"ModeMissing", "eth0 eth1\n", nullptr, std::nullopt, "-1 0x0900"},
        BondCase{"ModeEmpty", "eth0 eth1\n", "", std::nullopt, "-1 0x0A00"},
        BondCase{"MemberTwice", "eth0 eth0\n", "802.3ad 4\n", std::nullopt, "-1 0xBB00"},
        // A member name that could leave the folder or split a command.
        BondCase{"HostileMemberName", "eth0 ../x\n", "802.3ad 4\n", std::nullopt, "bond0 mode=0 noPartner=0 []"}),
    [](const auto &info) { return std::string(info.param.name); });

// A port with no bonding folder is answered with its own name, mode 0 and no members, and no
// "Non-supported" message is logged for it.
TEST(LinkAggrRead, PortWithoutBondingIsNoBond) {
  ApplianceRoot root;
  nettest::InstallInterfaces(root, nettest::ApplianceInterfaces());
  EXPECT_EQ(flashtest::Probe(root,
                             [] {
                               VELTLINKAGGR aggregation;
                               return Describe(VELTNetLinkAggrGet("eth0", &aggregation), aggregation);
                             }),
            "eth0 mode=0 noPartner=0 []");
  EXPECT_THAT(root.syslogMessages(), testing::Not(Contains(HasSubstr("Non-supported"))));
}

// No interface table is installed here; only the log line is checked. The mode text appears in
// brackets without its newline, after any prefix ending in a colon and digits.
TEST(LinkAggrRead, UnsupportedModeIsLogged) {
  ApplianceRoot root;
  root.writeFile("/sys/class/net/bond0/bonding/slaves", "eth0 eth1\n");
  root.writeFile("/sys/class/net/bond0/bonding/mode", "balance-rr 0\n");
  flashtest::Probe(root, [] {
    VELTLINKAGGR aggregation;
    // The return value is ignored; the log message is the only thing checked.
    return std::to_string(VELTNetLinkAggrGet("bond0", &aggregation));
  });
  EXPECT_THAT(root.syslogMessages(),
              Contains(testing::MatchesRegex(".*:[0-9]+ Non-supported bonding mode \\[balance-rr 0\\]")));
}

TEST(LinkAggrMembers, StaySortedUniqueAndAtMostEight) {
  // Zero-initialised, so the member list starts with slaveCount 0.
  VELTLINKAGGR aggregation{};
  std::strcpy(aggregation.name, "bond0");
  EXPECT_EQ(VELTNetLinkAggrOptSlaveAdd(&aggregation, "eth1"), 0);
  EXPECT_EQ(VELTNetLinkAggrOptSlaveAdd(&aggregation, "eth0"), 0);
  // "eth0" was added second but lands in slot 0, so each add inserts in sorted order.
  EXPECT_STREQ(aggregation.slaves[0], "eth0");
  EXPECT_STREQ(aggregation.slaves[1], "eth1");
  // The duplicate is refused, and the count stays at 2: two members plus the six added next gives
  // exactly the eight checked below.
  EXPECT_EQ(VELTNetLinkAggrOptSlaveAdd(&aggregation, "eth1"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_ALREADY_SLAVE);
  for (const char *name : {"eth7", "eth2", "eth6", "eth3", "eth5", "eth4"})
    EXPECT_EQ(VELTNetLinkAggrOptSlaveAdd(&aggregation, name), 0);
  // A ninth member is refused once eight are held, and slots eth0 through eth7 stay in order.
  EXPECT_EQ(VELTNetLinkAggrOptSlaveAdd(&aggregation, "eth8"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BOND_FULL);
  EXPECT_EQ(aggregation.slaveCount, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(aggregation.slaves[i], "eth" + std::to_string(i));
}

// Each name is refused both as a member to add and as the name to read. The list covers a shell
// separator, path parts, a space, a newline, sixteen characters, ".", ".." and an empty name.
TEST(LinkAggrMembers, HostileNamesAreRefused) {
  for (const char *name : {"eth0;touch x", "../x", "a b", "eth0\n", "0123456789abcdef", ".", "..", ""}) {
    SCOPED_TRACE(name);
    VELTLINKAGGR aggregation{};
    EXPECT_EQ(VELTNetLinkAggrOptSlaveAdd(&aggregation, name), -1);
    EXPECT_EQ(VLIBErrGet(), VLIB_ERR_BAD_PARAMETER);
    // A refused add leaves the record untouched, with no member stored.
    EXPECT_EQ(aggregation.slaveCount, 0);
    // No appliance root is prepared for this call, and it is expected to return -1 for every name
    // in the list.
    EXPECT_EQ(VELTNetLinkAggrGet(name, &aggregation), -1);
  }
}

}  // namespace
