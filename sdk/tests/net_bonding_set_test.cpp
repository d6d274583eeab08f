// Changing link aggregations: the interface files under
// "/etc/sysconfig/network-scripts/" as they are left, and the network
// script's stop and start, recorded by its stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "flash_test_support.h"
#include "net_fixture.h"
#include "velt/net.h"
#include "vlib/error.h"

namespace {

using approot::ApplianceRoot;
using testing::ElementsAre;
using testing::IsEmpty;

using Files = std::map<std::string, std::string>;

// Interface files are written, listed and compared under this folder.
constexpr const char *kScripts = "/etc/sysconfig/network-scripts";

// eth0's own static setup; after a bond is created, its address lines reappear in ifcfg-bond0.
constexpr const char *kStaticEth0 =
    "DEVICE=eth0\nBOOTPROTO=static\nONBOOT=yes\nIPADDR=192.168.1.10\nNETMASK=255.255.255.0\n"
    "NETWORK=192.168.1.0\nBROADCAST=192.168.1.255\n";
constexpr const char *kDhcpEth1 = "DEVICE=eth1\nBOOTPROTO=dhcp\nONBOOT=yes\n";
// The bond file expected from kStaticEth0: eth0's lines first, then BONDING_OPTS with mode=4 and
// USERCTL=no.
constexpr const char *kLacpBond0 =
    "DEVICE=bond0\nBOOTPROTO=static\nONBOOT=yes\nIPADDR=192.168.1.10\nNETMASK=255.255.255.0\n"
    "NETWORK=192.168.1.0\nBROADCAST=192.168.1.255\n"
    "BONDING_OPTS=\"mode=4 use_carrier=0 miimon=100 updelay=100 lacp_rate=fast\"\nUSERCTL=no\n";
// A member's file: no address of its own, SLAVE=yes and MASTER=bond0.
constexpr const char *kMemberEth0 = "DEVICE=eth0\nBOOTPROTO=none\nONBOOT=yes\nSLAVE=yes\nMASTER=bond0\nUSERCTL=no\n";
constexpr const char *kMemberEth1 = "DEVICE=eth1\nBOOTPROTO=none\nONBOOT=yes\nSLAVE=yes\nMASTER=bond0\nUSERCTL=no\n";

// Every change that touches the network expects exactly one stop followed by one start, in this
// order.
const std::vector<std::string> kStopAndStart = {"/etc/rc.network stop", "/etc/rc.network start"};

// Builds a zero-initialised record for VELTNetLinkAggrSet, filling the member slots in the order
// given and counting them in slaveCount.
VELTLINKAGGR Aggregation(const char *name, int mode, std::vector<const char *> members) {
  VELTLINKAGGR aggregation{};
  // Copies at most size minus 1 bytes into the zeroed field, so the name always keeps a NUL
  // terminator.
  std::strncpy(aggregation.name, name, sizeof aggregation.name - 1);
  aggregation.mode = mode;
  // Each member name is copied with at most 15 bytes, so the last byte of its zeroed slot stays
  // NUL.
  for (const char *member : members) std::strncpy(aggregation.slaves[aggregation.slaveCount++], member, 15);
  return aggregation;
}

// Each test gets a fresh root. "/etc/rc.network" is installed there so its runs appear in
// recordedCommands, and the appliance interface table is installed too.
class LinkAggrSet : public testing::Test {
 protected:
  void SetUp() override {
    root_.installStandIn("/etc/rc.network");
    nettest::InstallInterfaces(root_, nettest::ApplianceInterfaces());
  }
  void WriteFiles(const Files &files) {
    for (const auto &[name, content] : files) root_.writeFile(std::string(kScripts) + "/" + name, content);
  }
  // The kernel's view of a running bond.
  void BondRunning(const char *members, const char *mode) {
    root_.writeFile("/sys/class/net/bond0/bonding/slaves", members);
    root_.writeFile("/sys/class/net/bond0/bonding/mode", mode);
  }
  // Reads every entry of the scripts folder, keyed by file name. A comparison of the whole map
  // therefore also catches extra files such as ".saved" copies.
  Files FilesNow() {
    Files files;
    // The folder is listed through its host path, while each file is read back through its path
    // inside the root.
    for (const auto &entry : std::filesystem::directory_iterator(root_.hostPath(kScripts)))
      files[entry.path().filename().string()] =
          root_.readFile(std::string(kScripts) + "/" + entry.path().filename().string());
    return files;
  }
  // Runs VELTNetLinkAggrSet on the wanted record and returns "0", or "-1 0x" plus four hex digits.
  std::string Set(const VELTLINKAGGR &wanted) {
    return flashtest::Probe(root_, [&] {
      int result = VELTNetLinkAggrSet(&wanted);
      char code[16];
      // The error code is formatted on every call but used only when the result is not 0.
      std::snprintf(code, sizeof code, " 0x%04X", VLIBErrGet());
      return result == 0 ? std::string("0") : "-1" + std::string(code);
    });
  }

  ApplianceRoot root_;
};

TEST_F(LinkAggrSet, CreatesABondFromTwoPorts) {
  WriteFiles({{"ifcfg-eth0", kStaticEth0}, {"ifcfg-eth1", kDhcpEth1}});
  // The bond takes the addresses of the first member of the record.
  EXPECT_EQ(Set(Aggregation("bond0", VELT_BOND_8023AD, {"eth0", "eth1"})), "0");
  // The map must match exactly. The bond file replaces eth0's setup, eth1's DHCP setup becomes a
  // member file, and no ".saved" copy is left behind.
  EXPECT_EQ(FilesNow(), (Files{{"ifcfg-bond0", kLacpBond0}, {"ifcfg-eth0", kMemberEth0}, {"ifcfg-eth1", kMemberEth1}}));
  EXPECT_EQ(root_.recordedCommands(), kStopAndStart);
}

TEST_F(LinkAggrSet, RemovesABondGivingItsAddressesToTheFirstPort) {
  WriteFiles({{"ifcfg-eth0", kMemberEth0}, {"ifcfg-eth1", kMemberEth1}, {"ifcfg-bond0", kLacpBond0}});
  // The kernel files must show a running bond, so that the call has a bond to remove.
  BondRunning("eth0 eth1\n", "802.3ad 4\n");
  // VELT_BOND_NONE with no members removes bond0.
  EXPECT_EQ(Set(Aggregation("bond0", VELT_BOND_NONE, {})), "0");
  // ifcfg-bond0 is gone. eth0 gets the bond's addresses with BOOTPROTO=static, without
  // BONDING_OPTS or USERCTL, and eth1 gets a plain DHCP file.
  EXPECT_EQ(FilesNow(), (Files{{"ifcfg-eth0",
                                "DEVICE=eth0\nBOOTPROTO=static\nONBOOT=yes\nIPADDR=192.168.1.10\n"
                                "NETMASK=255.255.255.0\nNETWORK=192.168.1.0\nBROADCAST=192.168.1.255\n"},
                               {"ifcfg-eth1", "DEVICE=eth1\nBOOTPROTO=dhcp\nONBOOT=yes\n"},
                               // Each member's own file before the change stays saved.
                               {"ifcfg-eth0.saved", kMemberEth0},
                               {"ifcfg-eth1.saved", kMemberEth1}}));
  EXPECT_EQ(root_.recordedCommands(), kStopAndStart);
}

TEST_F(LinkAggrSet, ChangesTheModeByRemovingAndCreating) {
  WriteFiles({{"ifcfg-eth0", kMemberEth0}, {"ifcfg-eth1", kMemberEth1}, {"ifcfg-bond0", kLacpBond0}});
  BondRunning("eth0 eth1\n", "802.3ad 4\n");
  EXPECT_EQ(Set(Aggregation("bond0", VELT_BOND_ACTIVE_BACKUP, {"eth0", "eth1"})), "0");
  std::string backupBond = kLacpBond0;
  // Replaces the BONDING_OPTS value from "mode=4" up to the closing quote. Its length is the
  // quote's position minus the position of "mode=4". The new options drop lacp_rate and name the
  // record's first member as primary.
  backupBond.replace(backupBond.find("mode=4"),
                     backupBond.find('"', backupBond.find("mode=4")) - backupBond.find("mode=4"),
                     "mode=active-backup use_carrier=0 miimon=100 updelay=100 primary=eth0");
  // Only the bond file changes; both member files stay the same.
  EXPECT_EQ(FilesNow(), (Files{{"ifcfg-bond0", backupBond}, {"ifcfg-eth0", kMemberEth0}, {"ifcfg-eth1", kMemberEth1}}));
  EXPECT_EQ(root_.recordedCommands(), kStopAndStart);
}

// The kernel lists the members in the other order with the same mode. The call still counts this
// as no change and writes and runs nothing.
TEST_F(LinkAggrSet, UnchangedRecordRunsNothing) {
  Files before{{"ifcfg-eth0", kMemberEth0}, {"ifcfg-eth1", kMemberEth1}, {"ifcfg-bond0", kLacpBond0}};
  WriteFiles(before);
  BondRunning("eth1 eth0\n", "802.3ad 4\n");
  // A nonzero partner address makes the bond read back with noPartner 0, as the zeroed wanted
  // record has.
  root_.writeFile(std::string(netsim::kFolder) + "/bonding/bond0", "\tPartner Mac Address: 00:1b:21:3c:9d:f8\n");
  EXPECT_EQ(Set(Aggregation("bond0", VELT_BOND_8023AD, {"eth0", "eth1"})), "0");
  EXPECT_EQ(FilesNow(), before);
  EXPECT_THAT(root_.recordedCommands(), IsEmpty());
}

// A single member is refused only after the stop and start have run, yet no file is changed.
TEST_F(LinkAggrSet, OneMemberIsRefusedAfterTheNetworkStopped) {
  Files before{{"ifcfg-eth0", kStaticEth0}, {"ifcfg-eth1", kDhcpEth1}};
  WriteFiles(before);
  EXPECT_EQ(Set(Aggregation("bond0", VELT_BOND_8023AD, {"eth0"})), "-1 0x0D00");
  EXPECT_EQ(FilesNow(), before);
  EXPECT_EQ(root_.recordedCommands(), kStopAndStart);
}

// Each name is tried both as a second member and as the bond's name. Both are refused with the
// same code as a single member, but here nothing runs, and no "/x" is created from "touch x" or
// "../x".
TEST_F(LinkAggrSet, HostileNamesStopNothingAndWriteNothing) {
  Files before{{"ifcfg-eth0", kStaticEth0}, {"ifcfg-eth1", kDhcpEth1}};
  WriteFiles(before);
  // The last one fills all sixteen bytes: no room for its NUL.
  for (const char *name : {"eth0;touch x", "../x", "a b", "eth0\nx", "..", "0123456789abcdef"}) {
    SCOPED_TRACE(name);
    VELTLINKAGGR asMember = Aggregation("bond0", VELT_BOND_8023AD, {"eth0"});
    // The name is copied without its NUL. The zeroed slot supplies the terminator for every name
    // except the sixteen-character one.
    std::memcpy(asMember.slaves[1], name, std::strlen(name));
    asMember.slaveCount = 2;
    EXPECT_EQ(Set(asMember), "-1 0x0D00");
    // The bond name is left empty here and filled byte by byte below, so a name of sixteen
    // characters is not cut to fifteen.
    VELTLINKAGGR asBond = Aggregation("", VELT_BOND_8023AD, {"eth0", "eth1"});
    std::memcpy(asBond.name, name, std::strlen(name));
    EXPECT_EQ(Set(asBond), "-1 0x0D00");
  }
  EXPECT_EQ(FilesNow(), before);
  EXPECT_FALSE(root_.exists("/x"));
  EXPECT_THAT(root_.recordedCommands(), IsEmpty());
}

// A file system too full for the new bond file: every member keeps its own
// file, and stale saved copies of an earlier change are never put back.
TEST_F(LinkAggrSet, FullFileSystemLeavesEveryMemberAsBefore) {
  // The folder must exist in the root before a tmpfs can be mounted over it.
  root_.makeFolder(kScripts);
  std::string answer = flashtest::Probe(root_, [] {
    // Four pages: the two port files and two stale copies fill it.
    if (mount("tmpfs", kScripts, "tmpfs", 0, "size=16k,nr_inodes=64") != 0) return std::string("no tmpfs");
    auto write = [](const char *name, const char *content) {
      std::FILE *file = std::fopen((std::string(kScripts) + "/" + name).c_str(), "w");
      std::fputs(content, file);
      std::fclose(file);
    };
    write("ifcfg-eth0", kStaticEth0);
    write("ifcfg-eth1", kDhcpEth1);
    // Copies left over from an earlier change. The word "stale" must appear nowhere afterwards, so
    // neither copy may be put back in place of a port's file.
    write("ifcfg-eth0.saved", "DEVICE=eth0\nBOOTPROTO=stale\n");
    write("ifcfg-eth1.saved", "DEVICE=eth1\nBOOTPROTO=stale\n");
    VELTLINKAGGR wanted = Aggregation("bond0", VELT_BOND_BALANCE_ALB, {"eth0", "eth1"});
    int result = VELTNetLinkAggrSet(&wanted);
    std::string files;
    // Lists every remaining file as "name=content|", reading up to 511 bytes of each.
    for (const auto &entry : std::filesystem::directory_iterator(kScripts)) {
      std::FILE *file = std::fopen(entry.path().c_str(), "r");
      // Zeroed and read into at most 511 bytes, so the content is always NUL-terminated.
      char content[512] = {};
      std::fread(content, 1, sizeof content - 1, file);
      std::fclose(file);
      files += entry.path().filename().string() + "=" + content + "|";
    }
    return std::to_string(result) + " " + files;
  });
  EXPECT_THAT(answer, testing::StartsWith("-1 "));
  EXPECT_THAT(answer, testing::HasSubstr(std::string("ifcfg-eth0=") + kStaticEth0 + "|"));
  EXPECT_THAT(answer, testing::HasSubstr(std::string("ifcfg-eth1=") + kDhcpEth1 + "|"));
  EXPECT_THAT(answer, testing::Not(testing::HasSubstr("stale")));
  EXPECT_THAT(answer, testing::Not(testing::HasSubstr("ifcfg-bond0")));
  // The stop and start both ran even though the change failed.
  EXPECT_EQ(root_.recordedCommands(), kStopAndStart);
}

// Killed at any moment of a bond change, each interface file is whole: its
// old or its new content.
TEST_F(LinkAggrSet, KilledMidwayLeavesEachFileOldOrNew) {
  const std::set<std::string> eth0States = {kStaticEth0, kMemberEth0};
  const std::set<std::string> eth1States = {kDhcpEth1, kMemberEth1};
  // The bond's file is made as a copy of the first port, then completed.
  std::string bondStart = kStaticEth0;
  // An empty string stands for an absent file: FilesNow()["ifcfg-bond0"] inserts "" when the name
  // is not listed.
  const std::set<std::string> bondStates = {"", bondStart, kLacpBond0};
  // Waits from 0 to 80 ms before the kill, so it lands at different points of the change.
  for (int delayMs : {0, 2, 5, 10, 20, 40, 80}) {
    SCOPED_TRACE(delayMs);
    WriteFiles({{"ifcfg-eth0", kStaticEth0}, {"ifcfg-eth1", kDhcpEth1}});
    // Removes any bond file left by the previous round, so each round starts from the two port
    // files.
    root_.remove(std::string(kScripts) + "/ifcfg-bond0");
    flashtest::Probe(root_, [delayMs] {
      pid_t child = fork();
      if (child == 0) {
        VELTLINKAGGR wanted = Aggregation("bond0", VELT_BOND_8023AD, {"eth0", "eth1"});
        // _exit ends the forked child without running its copies of exit handlers or the test
        // framework's teardown.
        _exit(VELTNetLinkAggrSet(&wanted) == 0 ? 0 : 1);
      }
      usleep(static_cast<useconds_t>(delayMs) * 1000);
      // SIGKILL cannot be caught, so the child gets no chance to tidy up its files; waitpid then
      // reaps it before the files are read.
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      return std::string("killed");
    });
    Files files = FilesNow();
    EXPECT_TRUE(eth0States.count(files["ifcfg-eth0"])) << files["ifcfg-eth0"];
    EXPECT_TRUE(eth1States.count(files["ifcfg-eth1"])) << files["ifcfg-eth1"];
    EXPECT_TRUE(bondStates.count(files["ifcfg-bond0"])) << files["ifcfg-bond0"];
  }
}

}  // namespace
