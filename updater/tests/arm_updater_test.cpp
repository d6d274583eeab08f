// The arm build of the updater, run under qemu-arm-static inside a
// throwaway appliance root. ARM_UPDATER names the deliverable: it talks to
// the real flash driver, whose system call numbers mean other calls on this
// kernel, so it only runs what ends before any such call. ARM_UPDATER_SIM
// names the copy linked with the flash simulator, which runs further.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"

namespace {

using approot::ApplianceRoot;
using testing::Contains;
using testing::HasSubstr;

constexpr const char *kQemu = "/usr/bin/qemu-arm-static";

struct ArmCase {
  const char *name;
  const char *program;  // environment variable naming the program
  std::vector<std::string> arguments;
  int exitStatus;
  const char *progress;
  const char *logLine;
  const char *standardOutput = "";
};

void PrintTo(const ArmCase &param, std::ostream *out) { *out << param.name; }

constexpr const char *kUsage =
    "updater [-h][-g][-v vol]\n -g: for group update\n -v: specify an avaible volume for upgrade task.\n";

class ArmUpdater : public testing::TestWithParam<ArmCase> {};

TEST_P(ArmUpdater, RunsUnderQemu) {
  const ArmCase &param = GetParam();
  const char *program = std::getenv(param.program);
  if (program == nullptr || *program == '\0') GTEST_SKIP() << param.program << " is not set";
  ApplianceRoot root;
  updater_fixture::WriteAppliance(root);
  updater_fixture::InstallUpdater(root, program);
  root.installProgram(kQemu, kQemu);
  std::vector<std::string> argv = {kQemu, updater_fixture::kUpdaterInRoot};
  argv.insert(argv.end(), param.arguments.begin(), param.arguments.end());
  auto result = root.run(argv);
  ASSERT_TRUE(result.exited()) << result.standardError;
  EXPECT_EQ(result.exitStatus, param.exitStatus) << result.standardError;
  EXPECT_EQ(root.readFile("/tmp/update.progress"), param.progress);
  EXPECT_THAT(root.syslogMessages(), Contains(HasSubstr(param.logLine)));
  EXPECT_EQ(result.standardOutput, param.standardOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ArmUpdater,
    testing::Values(ArmCase{"DeliverableHelp", "ARM_UPDATER", {"-h"}, 0, "A:0:      ", "Start of the updater...", kUsage},
                    ArmCase{"DeliverableBadOption", "ARM_UPDATER", {"-x"}, 255, "A:0:      ",
                            "updater: invalid option [x]"},
                    // The analysis is not built yet: the run stops there.
                    ArmCase{"SimulatorRun", "ARM_UPDATER_SIM", {}, 6, "A:-6:      ",
                            "Failed to accomplish the update! (errno = 6)"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
