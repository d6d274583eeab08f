// The demand of old builds that the appliance was restarted shortly before
// the update, with the uptime the kernel would report put in its place.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "approot/appliance_root.h"
#include "update_message.h"
#include "updater_state.h"
#include "upgrade_result.h"
#include "uptime_rule.h"

namespace {

using approot::ApplianceRoot;

// The uptime the fake sysinfo reports; nullopt makes it fail.
std::optional<long> gReportedUptime;

// Sets only info->uptime. It returns -1 and leaves info untouched when no uptime is set, otherwise
// 0.
int FakeSystemInfo(struct sysinfo *info) {
  if (!gReportedUptime) return -1;
  info->uptime = *gReportedUptime;
  return 0;
}

// uptime is in seconds, or nullopt for a failing call. lowEnd sets gIsVondel and ramdisk sets
// gRamdisk; expected is the check's return, which becomes the exit status of the body.
struct UptimeCase {
  const char *name;
  std::optional<long> uptime;
  bool lowEnd;
  bool ramdisk;
  int expected;
};

void PrintTo(const UptimeCase &param, std::ostream *out) { *out << param.name; }

class UptimeRule : public testing::TestWithParam<UptimeCase> {};

// The globals are set inside the body, just before the check, so every case runs with its own
// values. Only a demanded restart writes the message file.
TEST_P(UptimeRule, DemandsARecentRestartOnlyWhereItApplies) {
  ApplianceRoot root;
  const UptimeCase param = GetParam();
  auto result = root.runBody([param] {
    gReportedUptime = param.uptime;
    gIsVondel = param.lowEnd ? 1 : 0;
    gRamdisk = param.ramdisk ? 1 : 0;
    return UPDTCheckUptime(FakeSystemInfo);
  });
  EXPECT_EQ(result.exitStatus, param.expected);
  // The message is compared whole, including its final newline.
  if (param.expected == UPGRADE_ERR_REBOOT_NEEDED)
    EXPECT_EQ(root.readFileIfExists(kMessageFile),
              std::string("extramsg=\"To perform upgrade task, you have to REBOOT your Nestora first.\"\n"));
  else
    EXPECT_FALSE(root.exists(kMessageFile));
}

// 300 seconds passes and 301 demands a restart, as does an unreadable uptime. The low-end edition
// and the installer ramdisk pass even at 301.
INSTANTIATE_TEST_SUITE_P(Uptimes, UptimeRule,
                         testing::Values(UptimeCase{"ExactlyTheLimit", 300, false, false, UPGRADE_SUCCESS},
                                         UptimeCase{"OneSecondOver", 301, false, false, UPGRADE_ERR_REBOOT_NEEDED},
                                         UptimeCase{"UptimeUnreadable", std::nullopt, false, false,
                                                    UPGRADE_ERR_REBOOT_NEEDED},
                                         UptimeCase{"LowEndEdition", 301, true, false, UPGRADE_SUCCESS},
                                         UptimeCase{"InstallerRamdisk", 301, false, true, UPGRADE_SUCCESS}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
