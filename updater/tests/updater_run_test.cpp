// The updater program run end to end in a throwaway appliance root: options,
// edition choice, patch folder, reporting of the outcome.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "flash_plan.h"

namespace {

using approot::ApplianceRoot;
using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::Not;
using updater_fixture::kUpdateLog;
using updater_fixture::kUpdaterInRoot;
using updater_fixture::RunUpdater;
using updater_fixture::UpdaterRun;

// Puts the updater's path in the root first, as argv[0], so that each test lists only the options
// it passes.
std::vector<std::string> WithArguments(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kUpdaterInRoot);
  return arguments;
}

// Each test gets a fresh throwaway root that already holds the default appliance and the updater,
// and may rewrite files in it before it runs the updater.
class UpdaterRunTest : public testing::Test {
 protected:
  void SetUp() override {
    updater_fixture::WriteAppliance(root_);
    updater_fixture::InstallUpdater(root_, UPDATER_PROGRAM);
  }
  ApplianceRoot root_;
};

// The log is filled with 10001 bytes first, one over the limit that UpdateLogAtStart shows. The
// regex must match the whole log, so it proves the log was emptied before the start entry was
// written. The progress file ends at the padded start entry, and no failure line reaches the
// syslog.
TEST_F(UpdaterRunTest, HelpPrintsTheUsageAfterTheStartEntriesAndWritesNoFinalEntry) {
  root_.writeFile(kUpdateLog, std::string(10001, 'x'));
  UpdaterRun run = RunUpdater(root_, WithArguments({"-h"}));
  ASSERT_TRUE(run.result.exited());
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_EQ(run.result.standardOutput,
            "updater [-h][-g][-v vol]\n -g: for group update\n -v: specify an avaible volume for upgrade task.\n");
  EXPECT_EQ(run.progress, "A:0:      ");
  EXPECT_THAT(run.updateLog, MatchesRegex("[0-9/]{10} [0-9:]{8}\tStart of the update\\.\\.\\.\n"));
  EXPECT_THAT(run.syslog, Not(Contains(HasSubstr("Failed to accomplish"))));
}

// The name labels the test and is what PrintTo shows; logLine is a part of the syslog line the
// updater must write for these arguments.
struct BadOptionCase {
  const char *name;
  std::vector<std::string> arguments;
  const char *logLine;
};

// Makes gtest print a case by its name instead of by the bytes of the struct.
void PrintTo(const BadOptionCase &param, std::ostream *out) { *out << param.name; }

class BadOption : public UpdaterRunTest, public testing::WithParamInterface<BadOptionCase> {};

// Every edition line that Edition checks contains "vondel", so the last expectation shows the run
// ended before any edition was chosen.
TEST_P(BadOption, EndsAtOnceWithStatus255AndOnlyTheStartEntry) {
  UpdaterRun run = RunUpdater(root_, WithArguments(GetParam().arguments));
  ASSERT_TRUE(run.result.exited());
  EXPECT_EQ(run.result.exitStatus, 255);
  EXPECT_EQ(run.progress, "A:0:      ");
  EXPECT_THAT(run.syslog, Contains(HasSubstr(GetParam().logLine)));
  EXPECT_THAT(run.syslog, Not(Contains(HasSubstr("Failed to accomplish"))));
  EXPECT_THAT(run.syslog, Not(Contains(HasSubstr("vondel"))));
}

// VolumeTooLong passes "/volume1/" (9 characters) plus 30, which makes 39 characters, over the 31
// allowed. An empty value gets its own message, while a relative or missing path gets the "not an
// existing folder" message.
INSTANTIATE_TEST_SUITE_P(
    Options, BadOption,
    testing::Values(BadOptionCase{"Unknown", {"-x"}, "updater: invalid option [x]"},
                    BadOptionCase{"VolumeWithoutValue", {"-v"}, "updater: invalid option [v]"},
                    BadOptionCase{"EmptyVolume", {"-v", ""}, "updater: invalid option for -v [mount_point]"},
                    BadOptionCase{"MissingVolume", {"-v", "/volume9"}, "volume [/volume9] is not an existing folder"},
                    BadOptionCase{"RelativeVolume", {"-v", "volume1"}, "volume [volume1] is not an existing folder"},
                    BadOptionCase{"VolumeTooLong",
                                  {"-v", "/volume1/" + std::string(30, 'v')},
                                  "is not an existing folder with an absolute path of at most 31 characters"}),
    [](const auto &info) { return std::string(info.param.name); });

// The running system's version without its build number: the analysis stops
// the run with 6.
void BreakRunningVersion(ApplianceRoot &root) {
  // The major version, minor version and phase stay, so the build number is the only field the
  // analysis lacks.
  root.writeFile("/etc.defaults/VERSION", "majorversion=\"2\"\nminorversion=\"3\"\nbuildphase=\"GM\"\n");
}

// The failure appears in the exit status, in the final progress entry -6, in three syslog lines
// (the stage, main and the final one) and in the update log. No command is recorded, because the
// analysis stops the run first.
TEST_F(UpdaterRunTest, FailedStageIsReportedFourWays) {
  BreakRunningVersion(root_);
  UpdaterRun run = RunUpdater(root_, WithArguments({}));
  ASSERT_TRUE(run.result.exited());
  EXPECT_EQ(run.result.exitStatus, 6);
  EXPECT_EQ(run.progress, "A:-6:      ");
  EXPECT_THAT(run.syslog, Contains(MatchesRegex("ErrUPDTIAnalyze_WholeSystem\\([0-9]+\\): fail to read buildnumber")));
  EXPECT_THAT(run.syslog, Contains(MatchesRegex("main\\([0-9]+\\): fail to analyze, error = 6")));
  EXPECT_THAT(run.syslog, Contains("Failed to accomplish the update! (errno = 6)"));
  EXPECT_THAT(run.updateLog, HasSubstr("\tStart of the update...\n"));
  EXPECT_THAT(run.updateLog, HasSubstr("\tFailed to accomplish the update! (errno = 6)\n"));
  EXPECT_THAT(root_.recordedCommands(), IsEmpty());
}

// The model is written into the appliance; logLine is the exact syslog line that names the flash
// partition chosen for it.
struct EditionCase {
  const char *name;
  const char *model;
  const char *logLine;
};

void PrintTo(const EditionCase &param, std::ostream *out) { *out << param.name; }

class Edition : public UpdaterRunTest, public testing::WithParamInterface<EditionCase> {};

// Only the syslog line is checked here, not the outcome of the run.
TEST_P(Edition, PicksTheFlashLayoutOfTheModel) {
  updater_fixture::Appliance appliance;
  appliance.model = GetParam().model;
  updater_fixture::WriteAppliance(root_, appliance);
  UpdaterRun run = RunUpdater(root_, WithArguments({}));
  EXPECT_THAT(run.syslog, Contains(GetParam().logLine));
}

// The low-end model gets /dev/mtd5 and the standard model gets /dev/mtd7.
INSTANTIATE_TEST_SUITE_P(Models, Edition,
                         testing::Values(EditionCase{"LowEnd", "nestora_vondel",
                                                     "This is vondel, gszDevMtdPartition=[/dev/mtd5]"},
                                         EditionCase{"Standard", "veltrion_powerpc_808q+_1hd",
                                                     "This is not vondel, gszDevMtdPartition=[/dev/mtd7]"}),
                         [](const auto &info) { return std::string(info.param.name); });

// bytes is the old log's whole length including its final newline; emptied tells whether the
// updater must drop that content.
struct LogSizeCase {
  const char *name;
  int bytes;
  bool emptied;
};

void PrintTo(const LogSizeCase &param, std::ostream *out) { *out << param.name; }

class UpdateLogAtStart : public UpdaterRunTest, public testing::WithParamInterface<LogSizeCase> {};

// The old log is bytes-1 'x' characters plus a newline. At 10000 bytes it must stay as the log's
// prefix; at 10001 bytes the prefix must be empty. After the prefix, exactly one timestamped start
// line must follow.
TEST_P(UpdateLogAtStart, IsEmptiedOnlyPastTenThousandBytes) {
  std::string old(GetParam().bytes - 1, 'x');
  old += '\n';
  root_.writeFile(kUpdateLog, old);
  UpdaterRun run = RunUpdater(root_, WithArguments({"-h"}));
  std::string expectedStart = GetParam().emptied ? "" : old;
  // This guards the substr calls below and shows that something was appended after the expected
  // start.
  ASSERT_GT(run.updateLog.size(), expectedStart.size());
  EXPECT_EQ(run.updateLog.substr(0, expectedStart.size()), expectedStart);
  EXPECT_THAT(run.updateLog.substr(expectedStart.size()),
              MatchesRegex("[0-9/]{10} [0-9:]{8}\tStart of the update\\.\\.\\.\n"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, UpdateLogAtStart,
                         testing::Values(LogSizeCase{"AtTheLimit", 10000, false},
                                         LogSizeCase{"OneByteOver", 10001, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Started through the search path, the updater works in "upd@te" of the
// volume.
struct SearchPathCase {
  // volume is passed to -v; exitStatus and progress are what the run must end with.
  const char *name;
  const char *volume;
  int exitStatus;
  const char *progress;
};

void PrintTo(const SearchPathCase &param, std::ostream *out) { *out << param.name; }

class SearchPath : public UpdaterRunTest, public testing::WithParamInterface<SearchPathCase> {};

// A shell puts /volume1/upd@te first on the search path and execs the updater by name, so the
// updater's own exit status is what comes back. /volume2 exists but has no upd@te. The broken
// version makes a run that enters the folder stop at the analysis with 6.
TEST_P(SearchPath, PatchFolderIsUpdateInTheVolume) {
  BreakRunningVersion(root_);
  root_.makeFolder("/volume2");
  std::string command = std::string("PATH=/volume1/upd@te:$PATH exec updater -v ") + GetParam().volume;
  UpdaterRun run = RunUpdater(root_, {"/bin/sh", "-c", command});
  ASSERT_TRUE(run.result.exited());
  EXPECT_EQ(run.result.exitStatus, GetParam().exitStatus);
  EXPECT_EQ(run.progress, GetParam().progress);
}

INSTANTIATE_TEST_SUITE_P(Volumes, SearchPath,
                         testing::Values(
                             // Entered, then stopped by the analysis.
                             SearchPathCase{"WithPatchFolder", "/volume1", 6, "A:-6:      "},
                             // No "upd@te" there: the folder cannot be entered.
                             SearchPathCase{"WithoutPatchFolder", "/volume2", 3, "A:-3:      "}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
