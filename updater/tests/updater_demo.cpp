// updater-demo: builds a sample appliance root with a patch folder and a
// simulated boot flash, runs the updater in it five ways, and shows what
// the user sees: every progress entry the web interface may read, the message,
// the update log and the outcome.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "flash_fixture.h"
#include "old_appliance.h"
#include "upgrade_result.h"

namespace {

using approot::ApplianceRoot;

// Where the preloaded recorder appends each progress entry the updater
// writes (see progress_recorder.cpp), and where it lies in the root.
constexpr const char *kRecordFile = "/.approot/progress.record";
constexpr const char *kRecorderInRoot = "/.approot/progress_recorder.so";

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

bool WorthShowing(const std::string &line) {
  for (const char *mark :
       {"not built yet", "Failed to accomplish", "Congratulation", "fail", "This is", "szOrgCompany"})
    if (line.find(mark) != std::string::npos) return true;
  return false;
}

void Show(ApplianceRoot &root, const char *title, const std::vector<std::string> &arguments, const char *note) {
  std::string shown;
  for (const std::string &argument : arguments) shown += " " + argument;
  std::printf("\n== %s: updater%s\n", title, shown.c_str());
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
  for (std::string entry; std::getline(recorded, entry);) entries.push_back(entry);

  std::istringstream output(result.standardOutput);
  for (std::string line; std::getline(output, line);) std::printf("   | %s\n", line.c_str());
  std::printf("   progress:");
  for (const std::string &entry : entries) std::printf(" [%s]", entry.c_str());
  std::printf("\n");
  std::vector<std::string> lines = root.syslogMessages();
  for (size_t i = syslogSeen; i < lines.size(); ++i)
    if (WorthShowing(lines[i])) std::printf("   syslog: %s\n", Trimmed(lines[i]).c_str());
  if (auto message = root.readFileIfExists("/tmp/update.message"))
    std::printf("   message to the user: %s\n", Trimmed(*message).c_str());
  const char *name = SzUPDTResultName(result.exitStatus);
  std::printf("   exit status %d (%s)\n", result.exitStatus, name ? name : "bad option");
  if (note) std::printf("   note: %s\n", note);
}

std::vector<std::string> LinesOf(const std::string &content) {
  std::vector<std::string> lines;
  std::istringstream in(content);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool IsText(const std::string &content) {
  for (unsigned char c : content)
    if (c < 0x20 && c != '\n' && c != '\t') return false;
  return true;
}

// What the update changed in the appliance's settings: each file, folder or
// link that came or went, a changed mode or owner, and the lines a text
// file lost (-) and gained (+).
void ShowChanges(const old_appliance::Tree &before, const old_appliance::Tree &after) {
  std::printf("\n== What the update changed in the settings and the volume\n");
  for (const std::string &path : old_appliance::ChangedPaths(before, after)) {
    auto was = before.find(path);
    auto now = after.find(path);
    if (now == after.end()) {
      std::printf("   %s: removed\n", path.c_str());
      continue;
    }
    const old_appliance::Entry &entry = now->second;
    if (was == before.end())
      std::printf("   %s: new\n", path.c_str());
    else
      std::printf("   %s:\n", path.c_str());
    if (was == before.end() || was->second.mode != entry.mode || was->second.uid != entry.uid ||
        was->second.gid != entry.gid)
      std::printf("      mode %04o, owner %u:%u\n", entry.mode, entry.uid, entry.gid);
    if (entry.kind == 'l') std::printf("      link to %s\n", entry.content.c_str());
    if (entry.kind != 'f') continue;
    if (!IsText(entry.content)) {
      std::printf("      (%zu bytes of binary records)\n", entry.content.size());
      continue;
    }
    std::vector<std::string> old = was == before.end() ? std::vector<std::string>{} : LinesOf(was->second.content);
    std::vector<std::string> lines = LinesOf(entry.content);
    bool shown = false;
    for (const std::string &line : old) {
      if (std::find(lines.begin(), lines.end(), line) != lines.end()) continue;
      std::printf("      - %s\n", line.c_str());
      shown = true;
    }
    for (const std::string &line : lines) {
      if (std::find(old.begin(), old.end(), line) != old.end()) continue;
      std::printf("      + %s\n", line.c_str());
      shown = true;
    }
    if (!shown && was != before.end() && was->second.content != entry.content)
      std::printf("      (the same lines in another order)\n");
  }
}

void RunDemo() {
  ApplianceRoot root;
  // An old appliance of build 700 with settings for the migration to change.
  flashsim::Chip chip = old_appliance::InstallOldAppliance(root, {"old-appliance", "build700"}, 900);
  root.installProgram(PROGRESS_RECORDER, kRecorderInRoot);
  flash_fixture::WriteImage(root, "zImage", flashtest::Pattern(0x5000, 1));
  flash_fixture::WriteImage(root, "rd.bin", flashtest::Pattern(0x6000, 2));
  root.writeFile(std::string(updater_fixture::kPatchFolder) + "/hda1.tgz", "system archive\n");

  std::printf(
      "Sample appliance: model veltrion_powerpc_808q+_1hd, build 700, standard edition, the settings\n"
      "of updater/tests/fixtures/old-appliance\n");
  std::printf("Patch folder %s: build 900, new zImage and rd.bin, system archive hda1.tgz\n",
              updater_fixture::kPatchFolder);
  std::printf("Boot flash: simulated RedBoot flash with eight partitions\n");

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
  ShowChanges(settings, old_appliance::SettingsTree(root));
  chip.answerDriverBuffer(0, EBUSY);
  Show(root, "Group update while the flash driver's buffer cannot be had", {"-g"},
       "nothing was written; the message file tells the user what to do");
  chip.answerDriverBuffer(0, 0);
  Show(root, "Group update (no analysis, no backup)", {"-g"}, nullptr);

  std::printf("\n== Update log /var/log/veltupdate.log\n%s", root.readFile("/var/log/veltupdate.log").c_str());
  std::printf("\nSystem archive moved to the volume: %s\n",
              root.exists("/volume1/VeltUpgrade.tar.gz") ? "yes (/volume1/VeltUpgrade.tar.gz)" : "no");
  std::printf("Normal shutdown marked: %s\n", root.exists("/.NormalShutdown") ? "yes" : "no");
}

}  // namespace

// Any failure to set the sample up ends the demo with one line that says
// why; the sample root is removed on the way out.
int main() {
  try {
    RunDemo();
    return 0;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "updater demo: %s\n", error.what());
    return 1;
  }
}
