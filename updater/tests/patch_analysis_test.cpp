// The check of the patch against the running appliance, through the real
// updater program in a throwaway appliance root: every refusal with its
// status, final entry, syslog line and message, and nothing written but
// what the check itself records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "flash_fixture.h"

namespace {

using approot::ApplianceRoot;
using testing::AnyOf;
using testing::Contains;
using testing::ContainsRegex;
using testing::Each;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using updater_fixture::Appliance;
using updater_fixture::kPatchFolder;
using updater_fixture::kUpdaterInRoot;
using updater_fixture::RunUpdater;
using updater_fixture::UpdaterRun;

// Path, inside the root, of the patch's own VERSION file; the PatchVersion cases remove it, empty
// it, make it unreadable or turn it into a folder.
constexpr const char *kPatchVersion = "/volume1/upd@te/VERSION";
// Message file the updater may leave for the user; Snapshot skips it because each refusal checks
// it on its own, expecting kRoomMessage or no file at all.
constexpr const char *kMessage = "/tmp/update.message";
// Exact content expected in the message file after a shortage on the system partition, trailing
// newline included, compared whole with EXPECT_EQ.
constexpr const char *kRoomMessage =
    "extramsg=\"System volume is insufficient to extract upgrade patch, please backup all files and restore to "
    "factory default.\"\n";

// Builds a VERSION text of key="value" lines; an empty argument leaves its key out, which is how
// the Missing cases drop one field. VersionText(kModel, "2", "900") gives unique, majorversion 2,
// minorversion 3, buildphase GM, buildnumber 900 and extractsize 1024, so the upgrade line reads
// 2.3.GM.900.
std::string VersionText(const std::string &unique, const std::string &major, const std::string &build,
                        const std::string &extractSize = "1024") {
  std::string text;
  if (!unique.empty()) text += "unique=\"" + unique + "\"\n";
  if (!major.empty()) text += "majorversion=\"" + major + "\"\n";
  // Minor version and build phase are always written, so no case made with this helper lacks them.
  text += "minorversion=\"3\"\nbuildphase=\"GM\"\n";
  if (!build.empty()) text += "buildnumber=\"" + build + "\"\n";
  // The default size of 1024 passes the room check; passing "" drops the key for
  // PatchExtractSizeMissing, and larger sizes drive the shortage cases.
  if (!extractSize.empty()) text += "extractsize=\"" + extractSize + "\"\n";
  return text;
}

// Every file of the folders the analysis could touch, with its bytes.
std::map<std::string, std::string> Snapshot(const ApplianceRoot &root) {
  // A std::map keyed by in-root path, so two snapshots compare with one ==, and an added, removed
  // or changed file or folder makes them differ.
  std::map<std::string, std::string> files;
  // A folder the sample root lacks is skipped rather than letting the directory iterator throw on
  // a missing path.
  for (const char *folder : {"/etc", "/etc.defaults", "/volume1", "/writeable", "/tmp"}) {
    std::filesystem::path host = root.hostPath(folder);
    if (!std::filesystem::exists(host)) continue;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(host)) {
      // Turns the host path back into the path seen inside the root by taking it relative to the
      // host root and putting "/" in front.
      std::string inRoot = "/" + std::filesystem::relative(entry.path(), root.hostRoot()).string();
      // The progress file, the message file and any lock file under /tmp are left out, so what the
      // run records there is not counted as a change.
      if (inRoot == "/tmp/update.progress" || inRoot == kMessage || inRoot.starts_with("/tmp/lock")) continue;
      // Anything that is not a regular file is stored as "<folder>", so a folder made or removed
      // still shows without reading its content.
      files[inRoot] = entry.is_regular_file() ? root.readFile(inRoot) : "<folder>";
    }
  }
  return files;
}

// The sample appliance with the changes of a case, and the updater in it.
void Prepare(ApplianceRoot &root, const std::function<void(Appliance &)> &changeAppliance,
             const std::function<void(ApplianceRoot &)> &changeFiles) {
  // Order matters: the sample appliance is changed, written, then the updater is installed, and
  // the file changes come last so they overwrite what WriteAppliance wrote (a replaced VERSION, a
  // removed settings file).
  Appliance appliance;
  if (changeAppliance) changeAppliance(appliance);
  updater_fixture::WriteAppliance(root, appliance);
  updater_fixture::InstallUpdater(root, UPDATER_PROGRAM);
  if (changeFiles) changeFiles(root);
}

// The updater started as the appliance starts it, after a shell prelude
// (mounts in the run's own namespace) when there is one.
UpdaterRun RunAfter(ApplianceRoot &root, const std::string &prelude) {
  // Without a prelude the updater is started directly. With one it runs under sh -c, and exec
  // makes the updater replace the shell so its exit status is the run's; because of "&&", a
  // failing prelude never starts the updater.
  if (prelude.empty()) return RunUpdater(root, {kUpdaterInRoot});
  return RunUpdater(root, {"/bin/sh", "-c", prelude + " && exec " + kUpdaterInRoot});
}

// One refusal: how the sample appliance is changed and which status, syslog lines and file changes
// the refused run must show.
struct RefusalCase {
  const char *name;
  std::function<void(Appliance &)> appliance;  // changes to the sample appliance
  std::function<void(ApplianceRoot &)> files;  // changes to its files
  // Expected exit status; the same number must also appear in the final progress entry and in the
  // failure line "errno = <status>".
  int status;
  // Each expression must match somewhere inside at least one syslog line; an empty list only
  // checks the common failure line.
  std::vector<std::string> logLines;  // regular expressions, each in one syslog line
  // True when the refusal must leave kRoomMessage in the message file; false when the file must
  // not exist at all.
  bool roomMessage = false;
  // The one file the refusal may have changed, and its expected content.
  std::string changedFile = "";
  // Checked only when changedFile is set; this file is then left out of the before and after
  // comparison.
  std::string changedContent = "";
  // A shell prelude run in the root before the updater (mounts).
  std::string prelude = "";
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const RefusalCase &param, std::ostream *out) { *out << param.name; }

class Refusal : public testing::TestWithParam<RefusalCase> {};

// A refused run must exit with its status, record it in progress, syslog and update log, leave
// every watched file as it was (but changedFile) and reach no flash.
TEST_P(Refusal, StopsBeforeTheFlashWithItsCode) {
  const RefusalCase &param = GetParam();
  ApplianceRoot root;
  Prepare(root, param.appliance, param.files);
  // The chip is installed before the snapshot, so its own files are part of "before" and any
  // change the run makes to them counts.
  flashsim::Chip chip = flash_fixture::InstallChip(root, flash_fixture::StandardLayout());
  std::map<std::string, std::string> before = Snapshot(root);

  UpdaterRun run = RunAfter(root, param.prelude);

  // A run ended by a signal has no exit status to compare, so the test stops here and shows the
  // run's standard error.
  ASSERT_TRUE(run.result.exited()) << run.result.standardError;
  EXPECT_EQ(run.result.exitStatus, param.status);
  // The progress file must hold only this final entry: for status 7 it is "A:-7:" followed by six
  // spaces.
  std::string finalEntry = "A:-" + std::to_string(param.status) + ":      ";
  EXPECT_EQ(run.progress, finalEntry);
  for (const std::string &line : param.logLines) EXPECT_THAT(run.syslog, Contains(ContainsRegex(line)));
  // For status 16 this reads "Failed to accomplish the update! (errno = 16)"; the update log must
  // hold it as its own tab-prefixed, newline-ended line.
  std::string failure = "Failed to accomplish the update! (errno = " + std::to_string(param.status) + ")";
  EXPECT_THAT(run.syslog, Contains(failure));
  EXPECT_THAT(run.updateLog, HasSubstr("\t" + failure + "\n"));
  // The upgrade line only appears once the analysis has let the patch through, so its absence
  // shows the refusal came first.
  EXPECT_THAT(run.updateLog, Not(HasSubstr("Upgrade from version")));
  if (param.roomMessage)
    EXPECT_EQ(root.readFileIfExists(kMessage).value_or("none"), kRoomMessage);
  else
    EXPECT_FALSE(root.exists(kMessage));

  std::map<std::string, std::string> after = Snapshot(root);
  // The changed file's content is checked, then copied back from before; operator[] adds an empty
  // entry on both sides if the file was missing, so the two maps still match.
  if (!param.changedFile.empty()) {
    EXPECT_EQ(after[param.changedFile], param.changedContent);
    after[param.changedFile] = before[param.changedFile];
  }
  // Every other watched file and folder must be byte-for-byte what it was before the run.
  EXPECT_EQ(after, before);
  // No flash was reached (the driver's buffer is given back, as on every
  // run that may have had it), and only the disk queries ran.
  EXPECT_THAT(chip.journal(), Each(HasSubstr("syscall 405 0 = ")));
  // Only disk listings and key reads may have been recorded; any other command run by the updater
  // fails the case, and no commands at all also passes.
  EXPECT_THAT(root.recordedCommands(),
              Each(AnyOf(StartsWith("/sbin/sfdisk -l -uS -N"), StartsWith("/bin/get_key_value "))));
}

// Model of the sample appliance; the patch VERSION texts use it as their unique value so the model
// check passes unless a case changes it.
const std::string kModel = "veltrion_powerpc_808q+_1hd";
const std::string kEarlySettings = "unique=\"" + kModel + "\"\n";

// An early single-disk model at build 261, and its "/writeable" as a
// tmpfs of size mounted in the run's own namespace.
std::function<void(Appliance &)> EarlyModel(const char *build = "261") {
  // The build pointer is captured, which is fine because every caller passes a string literal; the
  // refusals and acceptances show build 261 checks the size of /writeable while 262 skips it.
  return [build](Appliance &appliance) {
    appliance.model = "veltrion_ixp420_1hd";
    appliance.buildNumber = build;
  };
}
// Only makes the mount point; the tmpfs itself comes from the prelude WriteableOf builds, mounted
// in the run's own namespace.
void MakeWriteable(ApplianceRoot &root) { root.makeFolder("/writeable"); }
// The size goes straight to the tmpfs option: "1536k" makes build 261 refuse with 16, while "2m"
// and "4m" let the size check pass.
std::string WriteableOf(const char *size) {
  return std::string("mount -t tmpfs -o size=") + size + " tmpfs /writeable";
}

// The last argument names each test after its case, so every name must be unique and a valid test
// name.
INSTANTIATE_TEST_SUITE_P(
    Checks, Refusal,
    testing::Values(
        // The patch's own "VERSION".
        RefusalCase{"PatchVersionMissing",
                    nullptr,
                    [](ApplianceRoot &root) { root.remove(kPatchVersion); },
                    7,
                    {"ErrUPDTIAnalyze_WholeSystem\\([0-9]+\\): the file \\[/volume1/upd@te/VERSION\\]$"}},
        RefusalCase{"PatchVersionEmpty",
                    nullptr,
                    [](ApplianceRoot &root) { root.writeFile(kPatchVersion, ""); },
                    7,
                    {"the file \\[/volume1/upd@te/VERSION\\]"}},
        RefusalCase{"PatchVersionNotReadableByOwner",
                    nullptr,
                    [](ApplianceRoot &root) { root.writeFile(kPatchVersion, VersionText(kModel, "2", "900"), 0200); },
                    7,
                    {"the file \\[/volume1/upd@te/VERSION\\]"}},
        RefusalCase{"PatchVersionIsAFolder",
                    nullptr,
                    [](ApplianceRoot &root) {
                      // VERSION is replaced by a folder holding one file, so the path exists but
                      // cannot be read as a file.
                      root.remove(kPatchVersion);
                      root.makeFolder(kPatchVersion);
                      root.writeFile(std::string(kPatchVersion) + "/x", "x");
                    },
                    7,
                    {"the file \\[/volume1/upd@te/VERSION\\]"}},
        // The running system.
        RefusalCase{"RunningModelMissing",
                    nullptr,
                    [](ApplianceRoot &root) { root.writeFile("/etc.defaults/veltinfo.conf", "supportraid=\"no\"\n"); },
                    8,
                    {}},
        RefusalCase{"RunningModelTooLong", [](Appliance &a) { a.model = std::string(33, 'm'); }, nullptr, 8, {}},
        RefusalCase{"RunningMajorMissing",
                    nullptr,
                    [](ApplianceRoot &root) {
                      // Checks on the running system's VERSION end with 6, those on the patch's
                      // VERSION with 7, and a bad running model with 8.
                      root.writeFile("/etc.defaults/VERSION",
                                     "minorversion=\"3\"\nbuildphase=\"GM\"\nbuildnumber=\"700\"\n");
                    },
                    6,
                    {"ErrUPDTIAnalyze_WholeSystem\\([0-9]+\\): fail to read major version$"}},
        RefusalCase{"RunningMinorMissing",
                    nullptr,
                    [](ApplianceRoot &root) {
                      // Same text as RunningMajorMissing but with the major version given and the
                      // minor version left out.
                      root.writeFile("/etc.defaults/VERSION",
                                     "majorversion=\"2\"\nbuildphase=\"GM\"\nbuildnumber=\"700\"\n");
                    },
                    6,
                    {"fail to read minor version$"}},
        RefusalCase{"RunningBuildPhaseTooLong",
                    nullptr,
                    [](ApplianceRoot &root) {
                      // A build phase of 17 characters is refused as unreadable, just like a
                      // missing field.
                      root.writeFile("/etc.defaults/VERSION", "majorversion=\"2\"\nminorversion=\"3\"\nbuildphase=\"" +
                                                                  std::string(17, 'p') + "\"\nbuildnumber=\"700\"\n");
                    },
                    6,
                    {"fail to read buildphase$"}},
        RefusalCase{"RunningBuildOfNineDigits",
                    [](Appliance &a) { a.buildNumber = "100000000"; },
                    nullptr,
                    6,
                    {"fail to read buildnumber$"}},
        RefusalCase{"RunningBuildNotANumber",
                    [](Appliance &a) { a.buildNumber = "GM"; },
                    nullptr,
                    6,
                    {"buildnumber or major version == 0$"}},
        // The patch.
        RefusalCase{"PatchModelMissing",
                    nullptr,
                    [](ApplianceRoot &root) { root.writeFile(kPatchVersion, VersionText("", "2", "900")); },
                    9,
                    {}},
        RefusalCase{"PatchMajorMissing",
                    nullptr,
                    [](ApplianceRoot &root) { root.writeFile(kPatchVersion, VersionText(kModel, "", "900")); },
                    7,
                    {"fail to read new major version$"}},
        RefusalCase{"PatchBuildOfNineDigits",
                    [](Appliance &a) { a.patchBuildNumber = "100000000"; },
                    nullptr,
                    7,
                    {"fail to read new build number$"}},
        RefusalCase{"PatchExtractSizeMissing",
                    nullptr,
                    [](ApplianceRoot &root) { root.writeFile(kPatchVersion, VersionText(kModel, "2", "900", "")); },
                    7,
                    {"fail to get patch size$"}},
        RefusalCase{"PatchBuildZero",
                    [](Appliance &a) { a.patchBuildNumber = "0"; },
                    nullptr,
                    7,
                    {"buildnumber or major version == 0$"}},
        // Whether the patch is meant for this appliance.
        RefusalCase{"PatchMajorBelowTwo",
                    nullptr,
                    [](ApplianceRoot &root) { root.writeFile(kPatchVersion, VersionText(kModel, "1", "900")); },
                    13,
                    {"^updater:[0-9]+ orgMajorVersion=2$"}},
        RefusalCase{"RunningMajorBelowTwo",
                    nullptr,
                    [](ApplianceRoot &root) {
                      // A running major version of 1 gives 13, the same status as a patch with
                      // major version 1.
                      root.writeFile(
                          "/etc.defaults/VERSION",
                          "majorversion=\"1\"\nminorversion=\"3\"\nbuildphase=\"GM\"\nbuildnumber=\"700\"\n");
                    },
                    13,
                    {"orgMajorVersion=1$"}},
        RefusalCase{"SameBuild",
                    [](Appliance &a) { a.patchBuildNumber = "700"; },
                    nullptr,
                    10,
                    {"orgBuildNumber = 700, newBuildNumber=700$"}},
        RefusalCase{"OlderBuild",
                    [](Appliance &a) { a.patchBuildNumber = "699"; },
                    nullptr,
                    10,
                    {"orgBuildNumber = 700, newBuildNumber=699$"}},
        RefusalCase{
            "OtherModel",
            nullptr,
            [](ApplianceRoot &root) { root.writeFile(kPatchVersion, VersionText("nestora_x86_4hd", "2", "900")); },
            12,
            {"szOrgCompany = \\[veltrion_powerpc_808q\\+_1hd\\], szNewCompany=\\[nestora_x86_4hd\\]$"}},
        // Room on the system partition: a measured shortage tells the user,
        // a failed query does not.
        RefusalCase{
            "SystemPartitionTooSmall",
            nullptr,
            [](ApplianceRoot &root) { root.writeFile(kPatchVersion, VersionText(kModel, "2", "900", "2480128")); },
            16,
            {"System Partition is not sufficient. \\(2490367 < 2490368\\)$"},
            true},
        RefusalCase{"PartitionQueryFails",
                    [](Appliance &a) { a.hda1Listing = ""; },
                    nullptr,
                    16,
                    {"^updater:[0-9]+ RCPartitionConfigs\\(/dev/hda1\\) failed$"}},
        RefusalCase{"RaidQueryFails",
                    [](Appliance &a) { a.supportRaid = true; },
                    nullptr,
                    16,
                    {"^updater:[0-9]+ Failed to get RAID info, err=-1, errno=0x"}},
        RefusalCase{
            "ResizedPartitionTooSmall",
            [](Appliance &a) {
              // Listings in sfdisk's sector form; with them, an extract size of 351192 yields the
              // logged shortage of 361431 against 361432.
              a.hda1Listing = "/dev/hda1 63 273104 273042 83 Linux\n";
              // The third partition's listing is changed together with the first for this resized
              // layout.
              a.hda3Listing = "/dev/hda3 1333332 9960000 8626669 fd Linux raid\n";
            },
            [](ApplianceRoot &root) { root.writeFile(kPatchVersion, VersionText(kModel, "2", "900", "351192")); },
            16,
            {"System Partition is not sufficient. \\(361431 < 361432\\)$"},
            true},
        // Early single-disk models.
        RefusalCase{"EarlyModelWriteableBelowTwoMiB",
                    EarlyModel(),
                    MakeWriteable,
                    16,
                    {},
                    false,
                    "/etc/veltinfo.conf",
                    "unique=\"veltrion_ixp420_1hd\"\ndefaultfs=\"reiserfs\"\n",
                    WriteableOf("1536k")},
        RefusalCase{"EarlyModelDefaultFsCannotBeRecorded",
                    EarlyModel(),
                    [](ApplianceRoot &root) {
                      // Making /etc/veltinfo.conf a folder means defaultfs can neither be read nor
                      // written, which gives 22 and both log lines; the factory file still offers
                      // ext3.
                      MakeWriteable(root);
                      root.remove("/etc/veltinfo.conf");
                      root.makeFolder("/etc/veltinfo.conf");
                      root.writeFile("/etc.defaults/veltinfo.conf",
                                     "unique=\"veltrion_ixp420_1hd\"\nsupportraid=\"no\"\ndefaultfs=\"ext3\"\n");
                    },
                    22,
                    {"^updater:[0-9]+\\(ErrUPDTIAnalyze_WholeSystem\\): can not get \\[defaultfs\\] in "
                     "\\[/etc/veltinfo.conf\\]$",
                     "can not set \\[defaultfs=ext3\\] to /etc/veltinfo.conf$"},
                    false,
                    "",
                    "",
                    WriteableOf("4m")}),
    [](const auto &info) { return std::string(info.param.name); });

// Patches the analysis lets through: the run goes on to the flash driver
// (build 351 and later) or to the uptime rule (build 350 and earlier, where
// a machine up for more than 300 seconds stops it with 24), and the flags
// the analysis set show in what reaches the simulated flash.
struct AcceptedCase {
  // Name shown by PrintTo and used as the test name.
  const char *name;
  std::function<void(Appliance &)> appliance;
  std::function<void(ApplianceRoot &)> files;
  // Shell prelude, as in RefusalCase: a tmpfs for /writeable or the low-end board's hardware
  // version.
  std::string prelude;
  // Selects LowEndLayout instead of StandardLayout for the simulated chip.
  bool lowEnd;
  // A negative status also skips the settings check, since the migration may then change the
  // settings too.
  int status;  // -1: decided by later stages, not checked here
  // Expected tab-prefixed line in the update log, naming the running version and the patch's
  // version.
  std::string upgradeLine;
  // Substrings that must appear, or must not appear, in any line of the chip's journal.
  std::vector<std::string> journalHas, journalLacks;
  // Expected full content of /etc/veltinfo.conf after the run; empty means the file must stay
  // exactly as before.
  std::string settings = "";  // "/etc/veltinfo.conf" after the run; empty: unchanged
};

void PrintTo(const AcceptedCase &param, std::ostream *out) { *out << param.name; }

class Accepted : public testing::TestWithParam<AcceptedCase> {};

TEST_P(Accepted, GoesOnWithTheFlagsOfTheRunningBuild) {
  const AcceptedCase &param = GetParam();
  ApplianceRoot root;
  Prepare(root, param.appliance, param.files);
  flash_fixture::Layout layout = param.lowEnd ? flash_fixture::LowEndLayout() : flash_fixture::StandardLayout();
  flashsim::Chip chip = flash_fixture::InstallChip(root, layout);
  // Sets how the simulated chip answers the driver-buffer request (0, EBUSY), the same for every
  // accepted case.
  chip.answerDriverBuffer(0, EBUSY);
  // Read before the run, so an empty settings field can be compared against the unchanged file.
  std::string settingsBefore = root.readFile("/etc/veltinfo.conf");

  UpdaterRun run = RunAfter(root, param.prelude);

  ASSERT_TRUE(run.result.exited()) << run.result.standardError;
  // A run that goes on to the flash also runs the migration, which has
  // settings of its own to change: only runs stopped before it are checked.
  if (param.status >= 0) {
    EXPECT_EQ(run.result.exitStatus, param.status);
    // With no expected settings, the file must equal what it held before the run.
    EXPECT_EQ(root.readFile("/etc/veltinfo.conf"), param.settings.empty() ? settingsBefore : param.settings);
  }
  // For build 350 the line reads "Upgrade from version 2.3.GM.350 to version 2.3.GM.900".
  EXPECT_THAT(run.updateLog, HasSubstr("\t" + param.upgradeLine + "\n"));
  std::vector<std::string> journal = chip.journal();
  // A substring only has to occur in one journal line; journalLacks fails if any line contains it.
  for (const std::string &line : param.journalHas) EXPECT_THAT(journal, Contains(HasSubstr(line)));
  for (const std::string &line : param.journalLacks) EXPECT_THAT(journal, Not(Contains(HasSubstr(line))));
}

// Mounts a tmpfs over /proc/sys/kernel in the run's namespace and writes the board's hardware
// version there, so the updater reads the low-end board without touching the host.
constexpr const char *kLowEndBoard =
    "mount -t tmpfs tmpfs /proc/sys/kernel && echo DS-107-j > /proc/sys/kernel/velt_hw_version";
// Journal entry written only when the low-end model at build 284 repairs the directory; build 283
// and the standard edition must lack it.
constexpr const char *kRepairWrite = "write mtd5 at 0x0 1536";

INSTANTIATE_TEST_SUITE_P(
    Patches, Accepted,
    testing::Values(AcceptedCase{"ModelsDifferInCaseAndRoomIsExact",
                                 [](Appliance &a) { a.buildNumber = "350"; },
                                 [](ApplianceRoot &root) {
                                   // Models that differ only in letter case are accepted, and an
                                   // extract size of 2480127, one less than in
                                   // SystemPartitionTooSmall, still fits; build 350 then stops at
                                   // the uptime rule with 24 and never issues syscall 405.
                                   root.writeFile(kPatchVersion,
                                                  VersionText("VELTRION_POWERPC_808Q+_1HD", "2", "900", "2480127"));
                                 },
                                 "",
                                 false,
                                 24,
                                 "Upgrade from version 2.3.GM.350 to version 2.3.GM.900",
                                 {},
                                 {"syscall 405"}},
                    AcceptedCase{"Build351UsesTheDriverBuffer",
                                 [](Appliance &a) { a.buildNumber = "351"; },
                                 nullptr,
                                 "",
                                 false,
                                 23,
                                 "Upgrade from version 2.3.GM.351 to version 2.3.GM.900",
                                 {"syscall 405 1"},
                                 {}},
                    AcceptedCase{"FormatTextsInVersionStayText",
                                 [](Appliance &a) { a.buildNumber = "350"; },
                                 [](ApplianceRoot &root) {
                                   // Format sequences in the minor version and build phase must
                                   // come out literally in the upgrade line, as the expected line
                                   // shows.
                                   root.writeFile(kPatchVersion,
                                                  "unique=\"veltrion_powerpc_808q+_1hd\"\nmajorversion=\"2\"\n"
                                                  "minorversion=\"%n%n\"\nbuildphase=\"%s%s%s%n\"\n"
                                                  "buildnumber=\"900\"\nextractsize=\"1024\"\n");
                                 },
                                 "",
                                 false,
                                 24,
                                 "Upgrade from version 2.3.GM.350 to version 2.%n%n.%s%s%s%n.900",
                                 {},
                                 {}},
                    AcceptedCase{"EarlyModelRecordsTheFactoryDefaultFs",
                                 EarlyModel(),
                                 [](ApplianceRoot &root) {
                                   // With a 2m /writeable, build 261 copies the factory defaultfs
                                   // (ext3) into /etc/veltinfo.conf, and the expected settings
                                   // hold exactly that.
                                   MakeWriteable(root);
                                   root.writeFile(
                                       "/etc.defaults/veltinfo.conf",
                                       "unique=\"veltrion_ixp420_1hd\"\nsupportraid=\"no\"\ndefaultfs=\"ext3\"\n");
                                 },
                                 WriteableOf("2m"),
                                 false,
                                 24,
                                 "Upgrade from version 2.3.GM.261 to version 2.3.GM.900",
                                 {},
                                 {},
                                 "unique=\"veltrion_ixp420_1hd\"\ndefaultfs=\"ext3\"\n"},
                    AcceptedCase{"EarlyModelKeepsItsDefaultFs",
                                 EarlyModel(),
                                 [](ApplianceRoot &root) {
                                   // A defaultfs already in /etc/veltinfo.conf is kept; settings
                                   // is left empty, so the file must come out unchanged.
                                   MakeWriteable(root);
                                   root.writeFile("/etc/veltinfo.conf",
                                                  "unique=\"veltrion_ixp420_1hd\"\ndefaultfs=\"ext2\"\n");
                                 },
                                 WriteableOf("2m"),
                                 false,
                                 24,
                                 "Upgrade from version 2.3.GM.261 to version 2.3.GM.900",
                                 {},
                                 {}},
                    AcceptedCase{"EarlyModelWithoutWriteableRecordsNothing",
                                 EarlyModel(),
                                 nullptr,
                                 "",
                                 false,
                                 24,
                                 "Upgrade from version 2.3.GM.261 to version 2.3.GM.900",
                                 {},
                                 {}},
                    AcceptedCase{"LaterBuildOfAnEarlyModelSkipsWriteable",
                                 EarlyModel("262"),
                                 MakeWriteable,
                                 WriteableOf("1536k"),
                                 false,
                                 24,
                                 "Upgrade from version 2.3.GM.262 to version 2.3.GM.900",
                                 {},
                                 {}},
                    AcceptedCase{"Build284OfTheLowEndModelRepairsTheDirectory",
                                 [](Appliance &a) { a.buildNumber = "284"; },
                                 nullptr,
                                 kLowEndBoard,
                                 true,
                                 -1,
                                 "Upgrade from version 2.3.GM.284 to version 2.3.GM.900",
                                 {kRepairWrite},
                                 {"syscall 405"}},
                    AcceptedCase{"Build283OfTheLowEndModelKeepsTheDirectory",
                                 [](Appliance &a) { a.buildNumber = "283"; },
                                 nullptr,
                                 kLowEndBoard,
                                 true,
                                 -1,
                                 "Upgrade from version 2.3.GM.283 to version 2.3.GM.900",
                                 {},
                                 {kRepairWrite}},
                    AcceptedCase{"Build284OfTheStandardEditionKeepsTheDirectory",
                                 [](Appliance &a) { a.buildNumber = "284"; },
                                 nullptr,
                                 "",
                                 false,
                                 24,
                                 "Upgrade from version 2.3.GM.284 to version 2.3.GM.900",
                                 {},
                                 {kRepairWrite}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
