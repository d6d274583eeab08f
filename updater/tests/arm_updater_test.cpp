// The arm build of the updater, run under qemu-arm-static inside a
// throwaway appliance root. ARM_UPDATER names the deliverable: it talks to
// the real flash driver, whose system call numbers mean other calls on this
// kernel, so it only runs what ends before any such call. ARM_UPDATER_SIM
// names the copy linked with the flash simulator, which runs further.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "flash_fixture.h"

namespace {

using approot::ApplianceRoot;
using testing::Contains;
using testing::HasSubstr;

struct ArmCase {
  const char *name;
  const char *program;  // environment variable naming the program
  std::vector<std::string> arguments;
  int exitStatus;
  const char *progress;
  const char *logLine;
  const char *standardOutput = "";
  std::function<void(ApplianceRoot &)> setup = nullptr;  // the flash and the patch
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
  std::vector<std::string> argv = updater_fixture::InstallArmUpdater(root, program);
  if (param.setup) param.setup(root);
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
    testing::Values(
        ArmCase{"DeliverableHelp", "ARM_UPDATER", {"-h"}, 0, "A:0:      ", "Start of the updater...", kUsage},
        ArmCase{"DeliverableBadOption", "ARM_UPDATER", {"-x"}, 255, "A:0:      ", "updater: invalid option [x]"},
        ArmCase{"SimulatorRefusal",
                "ARM_UPDATER_SIM",
                {},
                12,
                "A:-12:      ",
                "szOrgCompany = [veltrion_powerpc_808q+_1hd], szNewCompany=[nestora_x86_4hd]",
                "",
                [](ApplianceRoot &root) {
                  root.writeFile("/volume1/upd@te/VERSION",
                                 "unique=\"nestora_x86_4hd\"\nmajorversion=\"2\"\nminorversion=\"3\"\n"
                                 "buildphase=\"GM\"\nbuildnumber=\"900\"\nextractsize=\"1024\"\n");
                }},
        // The configuration migration is made to fail: the
        // update is rolled back after the flash was written.
        ArmCase{"SimulatorUpdate",
                "ARM_UPDATER_SIM",
                {},
                17,
                "C:-17:      ",
                "Failed to accomplish the update! (errno = 17)",
                "",
                [](ApplianceRoot &root) {
                  updater_fixture::MakeConfigMigrationFail(root);
                  flash_fixture::InstallChip(root, flash_fixture::StandardLayout());
                  flash_fixture::WriteImage(root, "zImage", flashtest::Pattern(0x5000, 3));
                }},
        ArmCase{"SimulatorSingleChipRepartition",
                "ARM_UPDATER_SIM",
                {"-g"},
                0,
                "R:0:        ",
                "NEED RE-PARTITION!!",
                "",
                [](ApplianceRoot &root) {
                  flash_fixture::Layout layout = flash_fixture::SingleChipLayout();
                  flash_fixture::InstallSingleChip(root, layout);
                  for (const flash_fixture::Partition &partition : layout.partitions)
                    flash_fixture::WriteImage(root, partition.image,
                                              flashtest::Pattern((partition.name == "zImage" ? 70 : 1) * 0x4000, 9));
                }}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
