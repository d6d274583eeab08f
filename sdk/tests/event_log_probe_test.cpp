// The event-log records are stored byte by byte, little-endian: the host
// build and the arm build (under qemu-arm-static) write the same file for
// the same records, but for the records' times.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "event_log_ring.h"

namespace {

using approot::ApplianceRoot;

constexpr const char *kQemu = "/usr/bin/qemu-arm-static";
constexpr const char *kProbeInRoot = "/usr/local/bin/event_log_probe";
constexpr const char *kLog = "/var/log/probe.log";

std::string ArmProbe() {
  const char *named = std::getenv("ARM_EVENT_LOG_PROBE");
  std::string path = named != nullptr && *named != '\0' ? named : ARM_EVENT_LOG_PROBE_BESIDE;
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

// The log the probe writes, with every record's time set to 0.
std::string ProbeLog(const std::string &probe, bool arm) {
  ApplianceRoot root;
  root.installProgram(probe, kProbeInRoot);
  std::vector<std::string> argv{kProbeInRoot, kLog};
  if (arm) {
    root.installProgram(kQemu, kQemu);
    argv.insert(argv.begin(), kQemu);
  }
  auto result = root.run(argv);
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  std::string file = root.readFileIfExists(kLog).value_or("");
  eventlog::Ring ring = eventlog::ReadRing(file);
  EXPECT_EQ(ring.error, "");
  for (const eventlog::Record &record : ring.records) file.replace(record.offset + 4, 4, 4, '\0');
  return file;
}

TEST(EventLogProbe, HostAndArmWriteTheSameBytes) {
  std::string arm = ArmProbe();
  if (arm.empty()) GTEST_SKIP() << "no arm build of the event-log probe beside this build (make arm)";
  std::string hostLog = ProbeLog(HOST_EVENT_LOG_PROBE, false);
  ASSERT_GT(hostLog.size(), 16u);
  // The ring wrapped: the oldest records were dropped.
  eventlog::Ring ring = eventlog::ReadRing(hostLog);
  ASSERT_FALSE(ring.records.empty());
  EXPECT_NE(ring.records.front().texts[0].rfind("record 0", 0), 0u);
  EXPECT_EQ(ring.records.back().user, "probe");
  EXPECT_EQ(ProbeLog(arm, true), hostLog);
}

}  // namespace
