// The build-gated migration flags: every flag on both sides of each bound of
// the table, checked against a copy of the table written as build ranges,
// and the extra conditions of the "bond0_mtu" copy.
#include <gtest/gtest.h>
#include <net/if.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "net_sim.h"
#include "update_flags.h"

namespace {

using approot::ApplianceRoot;

// One step: the flag's value is on for running builds first..last.
struct FlagRange {
  // first and last are inclusive running builds; value reads the flag as 1 or 0 so it can be
  // compared with the range.
  const char *name;
  int first;
  int last;
  int (*value)(const UpdateFlags &);
};

// A row that starts at kOldest is on for every build up to its last; no build below it is probed.
constexpr int kOldest = 0;
constexpr int kNewest = 1 << 30;

// A captureless lambda converts to the row's function pointer; the two photoTables rows instead
// test one bit of a mask and return 1 or 0.
#define FLAG(member) [](const UpdateFlags &f) { return f.member; }
const std::vector<FlagRange> kTable = {
    {"removeAtalkScript", kOldest, 107, FLAG(removeAtalkScript)},
    {"removePapdConf", kOldest, 210, FLAG(removePapdConf)},
    {"ftpAccounts", kOldest, 229, FLAG(ftpAccounts)},
    {"removeProfile", kOldest, 250, FLAG(removeProfile)},
    {"removeJumboFrameScript", kOldest, 251, FLAG(removeJumboFrameScript)},
    {"lowerMtuValue", kOldest, 308, FLAG(lowerMtuValue)},
    {"ftpPassivePortRange", kOldest, 659, FLAG(ftpPassivePortRange)},
    {"photoTables.photo", 401, 424,
     [](const UpdateFlags &f) { return (f.photoTables & kPhotoTablesPhoto) != 0 ? 1 : 0; }},
    {"photoTables.video", 401, 481,
     [](const UpdateFlags &f) { return (f.photoTables & kPhotoTablesVideo) != 0 ? 1 : 0; }},
    {"dropMediaServerDatabase", kOldest, 867, FLAG(dropMediaServerDatabase)},
    {"dumpDatabases", kOldest, 882, FLAG(dumpDatabases)},
    {"rsyncdConf", kOldest, 483, FLAG(rsyncdConf)},
    {"moveMtuValueToEth0", kOldest, 547, FLAG(moveMtuValueToEth0)},
    {"rsyncdSecrets", kOldest, 552, FLAG(rsyncdSecrets)},
    {"smmspGroup", kOldest, 555, FLAG(smmspGroup)},
    {"usbBackupToLocalBackup", kOldest, 681, FLAG(usbBackupToLocalBackup)},
    {"eaDirPermissions", kOldest, 702, FLAG(eaDirPermissions)},
    {"passwdHomes", kOldest, 770, FLAG(passwdHomes)},
    {"veltUserConf", kOldest, 770, FLAG(veltUserConf)},
    {"mailServiceAccounts", kOldest, 775, FLAG(mailServiceAccounts)},
    {"netBackupConfig", kOldest, 770, FLAG(netBackupConfig)},
    {"codepageKeys", kOldest, 807, FLAG(codepageKeys)},
    {"ftpWriteOnlyFlag", kOldest, 867, FLAG(ftpWriteOnlyFlag)},
    {"bondModeAlbToActiveBackup", kOldest, 886, FLAG(bondModeAlbToActiveBackup)},
    {"autoBlockFtpBlockedIps", kOldest, 886, FLAG(autoBlockFtpBlockedIps)},
    {"squeezeCenterMessages", kOldest, 887, FLAG(squeezeCenterMessages)},
    {"removeEventTestKey", kOldest, 902, FLAG(removeEventTestKey)},
};
#undef FLAG

// Every build next to a bound of any row, so each row is also checked at
// the bounds of the others.
std::set<int> BoundaryBuilds() {
  // 0 and 1 probe the lowest builds, and 2000 lies above every last bound (the highest is 902),
  // where every flag must be off.
  std::set<int> builds = {0, 1, 2000};
  for (const FlagRange &row : kTable) {
    // A row such as photoTables.photo, 401..424, adds 400, 401, 424 and 425; the set merges bounds
    // shared by rows, such as 770 and 771.
    if (row.first != kOldest) builds.insert({row.first - 1, row.first});
    builds.insert({row.last, row.last + 1});
  }
  return builds;
}

// The flags are read inside a child run in the appliance root, and each mismatch is reported on
// its output rather than by an assertion in the child.
TEST(UpdateFlags, EveryFlagFollowsItsBuildRangeAtEveryBound) {
  ApplianceRoot root;
  // The child prints one line per flag that differs from the table.
  auto result = root.runBody([] {
    for (int build : BoundaryBuilds()) {
      // Resetting before each build keeps a flag set at an earlier build from passing for a later
      // one.
      gUpdateFlags = {};
      UPDTInitUpdateFlags(build);
      for (const FlagRange &row : kTable) {
        // The range is inclusive: at build 107 removeAtalkScript must be 1, at 108 it must be 0.
        int expected = build >= row.first && build <= row.last ? 1 : 0;
        if (row.value(gUpdateFlags) != expected)
          std::printf("build %d: %s is %d, not %d\n", build, row.name, row.value(gUpdateFlags), expected);
      }
      // This root is given no simulated interfaces, so the bond0 copy must stay off at every
      // build.
      if (gUpdateFlags.copyEth0MtuToBond0 != 0) std::printf("build %d: copyEth0MtuToBond0 without a bond\n", build);
    }
    // The printed lines are written out before the body returns, so the parent sees all of them.
    std::fflush(stdout);
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0);
  // Empty output means every flag matched its range at every probed build.
  EXPECT_EQ(result.standardOutput, "");
}

// The "bond0_mtu" copy: besides the build, the one addressed interface must
// be "bond0" and its MTU must not be stored yet.
struct BondCase {
  const char *name;
  int build;
  std::vector<std::string> upInterfaces;  // besides loopback; "bond0" comes with its two members
  const char *veltinfo;
  // expected is compared with the child's exit status, which is the flag's value.
  int expected;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const BondCase &param, std::ostream *out) { *out << param.name; }

class Bond0MtuFlag : public testing::TestWithParam<BondCase> {};

TEST_P(Bond0MtuFlag, IsSetOnlyForAnUnsetBond0) {
  const BondCase param = GetParam();
  ApplianceRoot root;
  // Every simulated interface is up and running; only the loopback, bond0 and other ports get
  // addresses.
  constexpr uint32_t kUp = IFF_UP | IFF_RUNNING;
  std::vector<netsim::InterfaceRecord> interfaces = {netsim::Interface("lo", kUp | IFF_LOOPBACK, "127.0.0.1")};
  for (const std::string &name : param.upInterfaces) {
    if (name == "bond0") {
      // Slaves carry no address, so bond0 stays the only addressed interface besides loopback.
      interfaces.push_back(netsim::Interface("eth0", kUp | IFF_SLAVE));
      interfaces.push_back(netsim::Interface("eth1", kUp | IFF_SLAVE));
      interfaces.push_back(netsim::Interface("bond0", kUp | IFF_MASTER, "192.168.1.10"));
    } else {
      interfaces.push_back(netsim::Interface(name, kUp, "192.168.2.10"));
    }
  }
  // The interface state and veltinfo.conf are written before the child runs, so the flags are
  // computed from them.
  netsim::WriteState(root.hostPath(netsim::kFolder), interfaces);
  root.writeFile("/etc/veltinfo.conf", param.veltinfo);
  auto result = root.runBody([&param] {
    gUpdateFlags = {};
    UPDTInitUpdateFlags(param.build);
    // The flag becomes the child's exit status, which is how it reaches the parent.
    return gUpdateFlags.copyEth0MtuToBond0;
  });
  EXPECT_EQ(result.exitStatus, param.expected);
}

// Only build 865 with bond0 as the sole addressed port and no or an empty bond0_mtu gives 1; build
// 866, a stored MTU, no bond, a second addressed port or the name bond1 each give 0.
INSTANTIATE_TEST_SUITE_P(Appliances, Bond0MtuFlag,
                         testing::Values(BondCase{"BondWithoutItsMtu", 865, {"bond0"}, "eth0_mtu=\"9000\"\n", 1},
                                         BondCase{"BondWithAnEmptyMtu", 865, {"bond0"}, "bond0_mtu=\"\"\n", 1},
                                         BondCase{"NewerBuild", 866, {"bond0"}, "eth0_mtu=\"9000\"\n", 0},
                                         BondCase{"MtuAlreadyStored", 865, {"bond0"}, "bond0_mtu=\"9000\"\n", 0},
                                         BondCase{"NoBond", 865, {"eth0"}, "eth0_mtu=\"9000\"\n", 0},
                                         BondCase{
                                             "BondBesideAnotherPort", 865, {"bond0", "eth2"}, "eth0_mtu=\"9000\"\n", 0},
                                         BondCase{"AnotherBondName", 865, {"bond1"}, "eth0_mtu=\"9000\"\n", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
