// The FIS flash path as the main flow runs it, on the simulated flash: what
// happens after a failure once the partitions were saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "fis_update.h"
#include "flash_fixture.h"
#include "update_flags.h"

namespace {

using approot::ApplianceRoot;
using testing::Contains;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

using updater_fixture::kWorkFolder;

class FisUpdate : public testing::Test {
 protected:
  void SetUp() override {
    updater_fixture::WriteAppliance(root_);
    updater_fixture::MakeConfigMigrationFail(root_);
    chip_.emplace(flash_fixture::InstallChip(root_, flash_fixture::StandardLayout()));
    flash_fixture::WriteImage(root_, "zImage", flashtest::Pattern(0x5000, 3));
    before_ = chip_->image();
  }
  // The path as the main flow calls it, from the patch folder of an update
  // that is not a group update; the exit status is the result code.
  approot::RunResult Run(bool portRangeStep = false) {
    return root_.runBody([portRangeStep] {
      if (!flash_fixture::EnterPatchFolder(false)) return 99;
      gUpdateFlags.ftpPassivePortRange = portRangeStep ? 1 : 0;
      UpdateStage stage = UPDATE_STAGE_ANALYSIS;
      return UPDTFisUpdate(&stage);
    });
  }

  ApplianceRoot root_;
  std::optional<flashsim::Chip> chip_;
  std::vector<uint8_t> before_;
};

TEST_F(FisUpdate, FailedMigrationRollsTheFlashBackAndRemovesTheWorkFolder) {
  auto result = Run();
  EXPECT_EQ(result.exitStatus, 17);
  auto syslog = root_.syslogMessages();
  EXPECT_THAT(syslog, Contains(MatchesRegex("updater:[0-9]+\\(UPDTUpdateConfig\\) Failed to update "
                                            "\\[/usr/velt/etc/manutil.conf\\].*")));
  EXPECT_EQ(std::count_if(syslog.begin(), syslog.end(),
                          [](const std::string &line) {
                            return line.find("Turn on the reinstall library flag") != std::string::npos;
                          }),
            2);
  EXPECT_TRUE(chip_->image() == before_);
  EXPECT_FALSE(root_.exists(kWorkFolder));
  EXPECT_EQ(root_.readFile("/tmp/update.progress"), "C:0:        ");
}

TEST_F(FisUpdate, FailedRollbackKeepsTheWorkFolder) {
  // The second erase of the kernel's partition is the rollback's.
  chip_->failNth(flashsim::OpKind::Erase, 1, 2);
  auto result = Run();
  EXPECT_EQ(result.exitStatus, 17);
  auto syslog = root_.syslogMessages();
  EXPECT_THAT(syslog, Contains("main: UPDTRollBack() fail"));
  EXPECT_THAT(syslog, Contains(MatchesRegex("main\\([0-9]+\\): work folder kept for recovery: "
                                            "\\[/volume1/upd@te/b@ckup\\]")));
  EXPECT_TRUE(root_.exists(std::string(kWorkFolder) + "/mtd_zImage"));
}

TEST_F(FisUpdate, PortRangeStepThatFailsStopsBeforeTheFlashIsTouched) {
  // Settings that cannot be read leave the port range unknown.
  root_.remove("/etc/veltinfo.conf");
  root_.makeFolder("/etc/veltinfo.conf");
  auto result = Run(/*portRangeStep=*/true);
  EXPECT_EQ(result.exitStatus, 21);
  EXPECT_THAT(root_.syslogMessages(),
              Contains(MatchesRegex("updater:[0-9]+\\(UpdateFTPPassivePortRange\\) "
                                    "VLIBFileGetKeyValue\\(SZF_VELT_INFO, SZK_FTP_LOW_PORT\\) fail")));
  EXPECT_FALSE(root_.exists("/tmp/update.progress"));
  EXPECT_TRUE(chip_->image() == before_);
  EXPECT_FALSE(root_.exists(kWorkFolder));
}

// Failures before the first write leave the flash as it was and roll
// nothing back; the work folder of a backup that was begun stays.
struct BeforeWritingCase {
  const char *name;
  int device;  // its first read fails
  int code;
  bool workFolderKept;
};

void PrintTo(const BeforeWritingCase &param, std::ostream *out) { *out << param.name; }

class FisUpdateBeforeWriting : public FisUpdate, public testing::WithParamInterface<BeforeWritingCase> {};

TEST_P(FisUpdateBeforeWriting, StopsWithItsCodeAndRollsNothingBack) {
  chip_->failNth(flashsim::OpKind::Read, GetParam().device, 1);
  auto result = Run();
  EXPECT_EQ(result.exitStatus, GetParam().code);
  EXPECT_TRUE(chip_->image() == before_);
  EXPECT_EQ(root_.exists(kWorkFolder), GetParam().workFolderKept);
  auto syslog = root_.syslogMessages();
  EXPECT_THAT(syslog, Not(Contains(HasSubstr("Turn on the reinstall library flag"))));
  EXPECT_THAT(syslog, Not(Contains("szCmd=[/bin/rm -rf '/volume1/upd@te/b@ckup']")));
  EXPECT_EQ(root_.readFile("/tmp/update.progress").substr(0, 2), "P:");
}

INSTANTIATE_TEST_SUITE_P(Failures, FisUpdateBeforeWriting,
                         testing::Values(BeforeWritingCase{"DirectoryUnreadable", 7, 18, false},
                                         BeforeWritingCase{"BackupFails", 1, 15, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
