// The MTU setting: stored in "/etc/veltinfo.conf" under the settings lock
// and, on gigabit links only, applied to the kernel (the simulator's table).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "flash_test_support.h"
#include "net_fixture.h"
#include "velt/net.h"
#include "vlib/error.h"
#include "vlib/lock.h"

namespace {

using approot::ApplianceRoot;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Path of the settings file inside the appliance root; every test seeds it first and compares its
// whole text afterwards.
constexpr const char *kSettings = "/etc/veltinfo.conf";
// Starting text: the hostname line must survive every store, and eth0 already holds 1500, so a
// successful store shows as a changed value rather than an added line.
constexpr const char *kStoredBefore = "hostname=\"nestora\"\neth0_mtu=\"1500\"\n";

// Keeps only the simulator journal lines for MTU set requests, in journal order, so a test sees
// both how many requests reached the kernel table and how each ended, for example "SIOCSIFMTU eth0
// 9000 ok".
std::vector<std::string> MtuRequests(const ApplianceRoot &root) {
  std::vector<std::string> requests;
  for (const std::string &line : netsim::Journal(nettest::SimulatorFolder(root)))
    if (line.starts_with("SIOCSIFMTU")) requests.push_back(line);
  return requests;
}

struct SetCase {
  const char *name;
  int speed;
  // Errno set on the simulated interface record. In the EIO case the value is still stored, but
  // the call returns -1 and no MTU request is made.
  int ethtoolError;
  // Return value of VELTNetSetMTUValue("9000", "eth0"), compared as text after it comes back
  // through flashtest::Probe.
  int expected;
  const char *stored;                // the settings file after the call
  std::vector<std::string> applied;  // SIOCSIFMTU requests
  bool waits;                        // at least five seconds
};

void PrintTo(const SetCase &param, std::ostream *out) { *out << param.name; }

class MtuSetting : public testing::TestWithParam<SetCase> {};

// Of the link speeds 100, 1000 and 10000, only 1000 leads to a kernel request and the wait of five
// seconds or more; the other two only store the value.
TEST_P(MtuSetting, StoresAlwaysAndAppliesOnGigabitOnly) {
  ApplianceRoot root;
  netsim::InterfaceRecord port = nettest::WithLink(netsim::Interface("eth0", IFF_UP | IFF_RUNNING), GetParam().speed);
  port.ethtoolError = GetParam().ethtoolError;
  nettest::InstallInterfaces(root, {port});
  root.writeFile(kSettings, kStoredBefore);
  // The clock brackets the whole Probe call, so a wait inside VELTNetSetMTUValue shows up in the
  // measured seconds.
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(flashtest::Probe(root, [] { return std::to_string(VELTNetSetMTUValue("9000", "eth0")); }),
            std::to_string(GetParam().expected));
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(root.readFile(kSettings), GetParam().stored);
  EXPECT_EQ(MtuRequests(root), GetParam().applied);
  if (GetParam().waits)
    EXPECT_GE(seconds, 5.0);
  else
    EXPECT_LT(seconds, 5.0);
}

constexpr const char *kStored9000 = "hostname=\"nestora\"\neth0_mtu=\"9000\"\n";

INSTANTIATE_TEST_SUITE_P(
    Links, MtuSetting,
    testing::Values(SetCase{"FastEthernetOnlyStores", 100, 0, 0, kStored9000, {}, false},
                    SetCase{"GigabitAppliesAndWaits", 1000, 0, 0, kStored9000, {"SIOCSIFMTU eth0 9000 ok"}, true},
                    SetCase{"TenGigabitOnlyStores", 10000, 0, 0, kStored9000, {}, false},
                    SetCase{"UnknownLinkStoresAndFails", 1000, EIO, -1, kStored9000, {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The simulated port accepts at most 1500, so the request for 9000 is answered with EINVAL. The
// file still changes to 9000, the call returns -1 and the failure reaches syslog.
TEST(MtuSetting, KernelRefusalStillStoresAndFails) {
  ApplianceRoot root;
  netsim::InterfaceRecord port = nettest::WithLink(netsim::Interface("eth0", IFF_UP | IFF_RUNNING), 1000);
  port.mtuMax = 1500;
  nettest::InstallInterfaces(root, {port});
  root.writeFile(kSettings, kStoredBefore);
  EXPECT_EQ(flashtest::Probe(root, [] { return std::to_string(VELTNetSetMTUValue("9000", "eth0")); }), "-1");
  EXPECT_EQ(root.readFile(kSettings), kStored9000);
  EXPECT_THAT(MtuRequests(root), ElementsAre("SIOCSIFMTU eth0 9000 EINVAL"));
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("Failed to ifconfig MTU Value")));
}

TEST(MtuSetting, HostileTextsAndNamesChangeNothing) {
  ApplianceRoot root;
  nettest::InstallInterfaces(root, {nettest::WithLink(netsim::Interface("eth0", IFF_UP | IFF_RUNNING), 1000)});
  root.writeFile(kSettings, kStoredBefore);
  std::string answers = flashtest::Probe(root, [] {
    std::string text;
    // Each text goes to all three MTU setters: an embedded newline or quote, non-digits, empty
    // text, the refused values 67 and 65536, and a leading space, sign or hex prefix. Every one of
    // these calls must return -1.
    for (const char *mtu : {"9000\nx=1", "9000\"", "abc", "", "67", "65536", " 9000", "+9000", "0x2328"}) {
      text += std::to_string(VELTNetSetMTUValue(mtu, "eth0"));
      text += std::to_string(VELTNetConfSetMTUValue(mtu, "eth0"));
      text += std::to_string(VELTNetSetMTUEth(mtu, "eth0")) + " ";
    }
    // Names with shell characters, a path, a space, a newline or sixteen characters are refused by
    // both setters that take a name.
    for (const char *name : {"eth0;touch x", "../x", "a b", "eth0\n", "0123456789abcdef"}) {
      text += std::to_string(VELTNetSetMTUValue("9000", name));
      text += std::to_string(VELTNetConfSetMTUValue("9000", name)) + " ";
    }
    // A null value and a null name are refused as well; they give the final "-1-1" of the expected
    // text.
    text += std::to_string(VELTNetSetMTUValue(nullptr, "eth0")) + std::to_string(VELTNetSetMTUValue("9000", nullptr));
    return text;
  });
  EXPECT_EQ(answers, "-1-1-1 -1-1-1 -1-1-1 -1-1-1 -1-1-1 -1-1-1 -1-1-1 -1-1-1 -1-1-1 -1-1 -1-1 -1-1 -1-1 -1-1 -1-1");
  EXPECT_EQ(root.readFile(kSettings), kStoredBefore);
  EXPECT_THAT(MtuRequests(root), IsEmpty());
  // The name "eth0;touch x" must not have run as a command, so no file x may appear at the root.
  EXPECT_FALSE(root.exists("/x"));
}

TEST(MtuStore, KeyIsCutToElevenCharacters) {
  ApplianceRoot root;
  root.writeFile(kSettings, kStoredBefore);
  EXPECT_EQ(flashtest::Probe(root,
                             [] {
                               // The key is the name plus "_mtu", cut to eleven characters.
                               // "bond0" gives "bond0_mtu" (nine, kept whole); "vlan.0001.x" gives
                               // "vlan.0001.x_mtu", cut to "vlan.0001.x". New keys are appended
                               // after the existing lines.
                               std::string results = std::to_string(VELTNetConfSetMTUValue("9000", "bond0"));
                               return results + std::to_string(VELTNetConfSetMTUValue("7000", "vlan.0001.x"));
                             }),
            "00");
  EXPECT_EQ(root.readFile(kSettings), std::string(kStoredBefore) + "bond0_mtu=\"9000\"\nvlan.0001.x=\"7000\"\n");
}

TEST(MtuStore, SettingsLockHeldElsewhereFailsAndKeepsTheKey) {
  ApplianceRoot root;
  root.writeFile(kSettings, kStoredBefore);
  std::string answer = flashtest::Probe(root, [] {
    int ready[2];
    // The pipe makes the parent wait until the child holds the exclusive settings lock, so the
    // store below always meets a held lock.
    if (pipe(ready) != 0) return std::string("pipe");
    pid_t holder = fork();
    if (holder == 0) {
      ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_EXCLUSIVE, 5);
      char done = 1;
      (void)!write(ready[1], &done, 1);
      // The child keeps the lock by staying alive; the parent kills and reaps it once its own
      // attempt has returned.
      sleep(30);
      _exit(0);
    }
    char done = 0;
    (void)!read(ready[0], &done, 1);
    int result = VELTNetConfSetMTUValue("9000", "eth0");
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    return std::to_string(result);
  });
  EXPECT_EQ(answer, "-1");
  EXPECT_EQ(root.readFile(kSettings), kStoredBefore);
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr("Failed to lock veltinfo")));
}

// Writers of other keys in other processes, all under the settings lock:
// every key lands.
TEST(MtuStore, ConcurrentWritersLoseNoKey) {
  ApplianceRoot root;
  root.writeFile(kSettings, kStoredBefore);
  std::string answer = flashtest::Probe(root, [] {
    constexpr int kWriters = 6;
    pid_t writers[kWriters];
    for (int w = 0; w < kWriters; ++w) {
      // Each of six processes writes its own key ten times, with values 1500 to 1509; the child's
      // exit status is its count of failed stores.
      writers[w] = fork();
      if (writers[w] == 0) {
        std::string name = "eth" + std::to_string(w);
        int failures = 0;
        for (int round = 0; round < 10; ++round)
          failures += VELTNetConfSetMTUValue(std::to_string(1500 + round).c_str(), name.c_str()) != 0;
        _exit(failures);
      }
    }
    int failures = 0;
    for (pid_t writer : writers) {
      int status = 0;
      waitpid(writer, &status, 0);
      // A child that did not exit normally counts as 100 failures, so a crash always makes the
      // total non-zero.
      failures += WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    return std::to_string(failures);
  });
  EXPECT_EQ(answer, "0");
  std::string stored = root.readFile(kSettings);
  EXPECT_THAT(stored, HasSubstr("hostname=\"nestora\"\n"));
  // Each key must end at its last value, 1509, next to the untouched hostname; an update lost
  // between processes would leave a key missing or stale.
  for (int w = 0; w < 6; ++w) EXPECT_THAT(stored, HasSubstr("eth" + std::to_string(w) + "_mtu=\"1509\"\n"));
}

}  // namespace
