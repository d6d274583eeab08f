// updater-demo: builds a sample appliance root with a patch folder and a
// simulated boot flash, runs the updater in it five ways, and shows what
// the user sees: every progress entry the web interface may read, the message,
// the outcome and a summary of what the update changed. With -v it also
// lists every line the update changed and the whole update log.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "flash_fixture.h"
#include "old_appliance.h"
#include "tree_changes.h"
#include "upgrade_result.h"
#include "wrap_items.h"

namespace {

using approot::ApplianceRoot;

// Where the preloaded recorder appends each progress entry the updater
// writes (see progress_recorder.cpp), and where it lies in the root.
constexpr const char *kRecordFile = "/.approot/progress.record";
constexpr const char *kRecorderInRoot = "/.approot/progress_recorder.so";

// Long lists (progress entries, changed files) are wrapped to this many
// columns so that they read whole in a terminal.
constexpr size_t kWidth = 110;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

bool WorthShowing(const std::string &line) {
  for (const char *mark : {"not built yet", "Failed to accomplish", "Congratulation", "fail", "szOrgCompany"})
    if (line.find(mark) != std::string::npos) return true;
  return false;
}

void Show(ApplianceRoot &root, const char *title, const std::vector<std::string> &arguments, const char *note) {
  std::string shown;
  for (const std::string &argument : arguments) shown += " " + argument;
  std::printf("== %s: updater%s\n", title, shown.c_str());
  root.remove("/tmp/update.progress");
  root.remove("/tmp/update.message");
  size_t syslogSeen = root.syslogMessages().size();

  std::vector<std::string> argv = {updater_fixture::kUpdaterInRoot};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  root.remove(kRecordFile);
  approot::RunOptions options;
  options.environment = {std::string("LD_PRELOAD=") + kRecorderInRoot};
  approot::RunResult result = root.run(argv, options);
  std::vector<std::string> entries;
  std::istringstream recorded(root.readFileIfExists(kRecordFile).value_or(""));
  for (std::string entry; std::getline(recorded, entry);) entries.push_back("[" + entry + "]");

  std::istringstream output(result.standardOutput);
  for (std::string line; std::getline(output, line);) std::printf("   | %s\n", line.c_str());
  for (const std::string &line : WrapItems("   progress: ", entries, " ", kWidth, 6)) std::printf("%s\n", line.c_str());
  std::vector<std::string> lines = root.syslogMessages();
  for (size_t i = syslogSeen; i < lines.size(); ++i)
    if (WorthShowing(lines[i])) std::printf("   syslog: %s\n", Trimmed(lines[i]).c_str());
  if (auto message = root.readFileIfExists("/tmp/update.message"))
    std::printf("   message to the user: %s\n", Trimmed(*message).c_str());
  const char *name = SzUPDTResultName(result.exitStatus);
  std::printf("   exit status %d (%s)\n", result.exitStatus, name ? name : "bad option");
  if (note) std::printf("   note: %s\n", note);
}

// What the update changed in the appliance's settings: a summary of a few
// lines, and with verbose every line each text file lost and gained.
void ShowChanges(const old_appliance::Tree &before, const old_appliance::Tree &after, bool verbose) {
  std::printf("== What the update changed in the settings and the volume (V=1 lists every line)\n");
  for (const std::string &line : tree_changes::Summary(before, after, kWidth)) std::printf("%s\n", line.c_str());
  if (!verbose) return;
  for (const std::string &line : tree_changes::Listing(before, after)) std::printf("%s\n", line.c_str());
}

void RunDemo(bool verbose) {
  ApplianceRoot root;
  // An old appliance of build 700 with settings for the migration to change.
  flashsim::Chip chip = old_appliance::InstallOldAppliance(root, {"old-appliance", "build700"}, 900);
  root.installProgram(PROGRESS_RECORDER, kRecorderInRoot);
  flash_fixture::WriteImage(root, "zImage", flashtest::Pattern(0x5000, 1));
  flash_fixture::WriteImage(root, "rd.bin", flashtest::Pattern(0x6000, 2));
  root.writeFile(std::string(updater_fixture::kPatchFolder) + "/hda1.tgz", "system archive\n");

  std::printf(
      "== the updater in a sample appliance root (V=1 also lists every changed line and the update log)\n"
      "   Sample appliance: model veltrion_powerpc_808q+_1hd, build 700, standard edition,\n"
      "      with the settings of updater/tests/fixtures/old-appliance\n");
  std::printf("   Patch folder %s: build 900, new zImage and rd.bin, system archive hda1.tgz\n",
              updater_fixture::kPatchFolder);
  std::printf("   Boot flash: simulated RedBoot flash with eight partitions\n");

  Show(root, "Usage", {"-h"}, nullptr);
  const std::string patchVersion = std::string(updater_fixture::kPatchFolder) + "/VERSION";
  const std::string sampleVersion = root.readFile(patchVersion);
  std::string otherModel = sampleVersion;
  otherModel.replace(otherModel.find("veltrion_powerpc_808q+_1hd"), 26, "nestora_x86_4hd");
  root.writeFile(patchVersion, otherModel);
  Show(root, "A patch for another model (nestora_x86_4hd)", {},
       "refused before anything was written; the user interface shows the result name, no message is written");
  root.writeFile(patchVersion, sampleVersion);
  const old_appliance::Tree settings = old_appliance::SettingsTree(root);
  Show(root, "Update", {}, "the flash is written, then the migration steps of build 700 run");
  ShowChanges(settings, old_appliance::SettingsTree(root), verbose);
  chip.answerDriverBuffer(0, EBUSY);
  Show(root, "Group update while the flash driver's buffer cannot be had", {"-g"},
       "nothing was written; the message file tells the user what to do");
  chip.answerDriverBuffer(0, 0);
  Show(root, "Group update (no analysis, no backup)", {"-g"}, nullptr);

  // The log holds each run's start and result, which the syslog lines above
  // already tell; only verbose prints it.
  std::vector<std::string> log;
  std::istringstream logText(root.readFile("/var/log/veltupdate.log"));
  for (std::string line; std::getline(logText, line);) log.push_back(line);
  std::printf("== Update log /var/log/veltupdate.log: %zu lines (V=1 shows them)\n", log.size());
  for (const std::string &line : log)
    if (verbose) std::printf("   %s\n", line.c_str());
  std::printf("System archive moved to the volume: %s\n",
              root.exists("/volume1/VeltUpgrade.tar.gz") ? "yes (/volume1/VeltUpgrade.tar.gz)" : "no");
  std::printf("Normal shutdown marked: %s\n", root.exists("/.NormalShutdown") ? "yes" : "no");
}

}  // namespace

// Any failure to set the sample up ends the demo with one line that says
// why; the sample root is removed on the way out.
int main(int argc, char **argv) {
  const bool verbose = argc == 2 && std::strcmp(argv[1], "-v") == 0;
  if (argc > 2 || (argc == 2 && !verbose)) {
    std::fprintf(stderr,
                 "usage: updater-demo [-v]\n  -v: also list every line the update changed and the update log\n");
    return 2;
  }
  try {
    RunDemo(verbose);
    return 0;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "updater demo: %s\n", error.what());
    return 1;
  }
}
