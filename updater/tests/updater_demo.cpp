// updater-demo: builds a sample appliance root with a patch folder and a
// simulated boot flash, runs the updater in it three ways, and shows what
// the user sees: the progress entries the web interface polls, the message,
// the update log and the outcome.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "appliance_fixture.h"
#include "approot/appliance_root.h"
#include "flash_fixture.h"
#include "upgrade_result.h"

namespace {

using approot::ApplianceRoot;

constexpr const char *kProgressName = "update.progress";

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

// Watches the progress file of the root from the host side while the
// updater runs, as the web interface would poll it, and keeps every entry
// that differs from the one before.
class ProgressWatcher {
 public:
  explicit ProgressWatcher(const ApplianceRoot &root)
      : file_(root.hostPath(std::string("/tmp/") + kProgressName)), inotify_(inotify_init1(IN_CLOEXEC)) {
    inotify_add_watch(inotify_, root.hostPath("/tmp").c_str(), IN_CLOSE_WRITE);
    thread_ = std::thread([this] { Watch(); });
  }
  ~ProgressWatcher() {
    if (thread_.joinable()) Stop();
    close(inotify_);
  }
  std::vector<std::string> Stop() {
    stop_ = true;
    thread_.join();
    Note();  // the final entry
    return entries_;
  }

 private:
  void Watch() {
    pollfd watched{inotify_, POLLIN, 0};
    char events[4096];
    while (!stop_) {
      if (poll(&watched, 1, 20) <= 0) continue;
      if (read(inotify_, events, sizeof events) > 0) Note();
    }
  }
  void Note() {
    std::ifstream in(file_);
    std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry = Trimmed(entry);
    if (!entry.empty() && (entries_.empty() || entries_.back() != entry)) entries_.push_back(entry);
  }

  std::filesystem::path file_;
  int inotify_;
  std::atomic<bool> stop_{false};
  std::vector<std::string> entries_;
  std::thread thread_;
};

bool WorthShowing(const std::string &line) {
  for (const char *mark : {"not built yet", "Failed to accomplish", "Congratulation", "fail", "This is"})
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
  ProgressWatcher watcher(root);
  approot::RunResult result = root.run(argv);
  std::vector<std::string> entries = watcher.Stop();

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

void RunDemo() {
  ApplianceRoot root;
  updater_fixture::WriteAppliance(root);
  updater_fixture::InstallUpdater(root, UPDATER_PROGRAM);
  flashsim::Chip chip = flash_fixture::InstallChip(root, flash_fixture::StandardLayout());
  flash_fixture::WriteImage(root, "zImage", flashtest::Pattern(0x5000, 1));
  flash_fixture::WriteImage(root, "rd.bin", flashtest::Pattern(0x6000, 2));
  root.writeFile(std::string(updater_fixture::kPatchFolder) + "/hda1.tgz", "system archive\n");

  std::printf("Sample appliance: model veltrion_powerpc_808q+_1hd, build 700, standard edition\n");
  std::printf("Patch folder %s: build 900, new zImage and rd.bin, system archive hda1.tgz\n",
              updater_fixture::kPatchFolder);
  std::printf("Boot flash: simulated RedBoot flash with eight partitions\n");

  Show(root, "Usage", {"-h"}, nullptr);
  Show(root, "Update", {},
       "the patch analysis is not built yet; the update stops there with a loud \"not built yet\" "
       "instead of flashing an unchecked patch");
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
