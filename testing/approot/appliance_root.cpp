#include "approot/appliance_root.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "network_links.h"
#include "read_whole_file.h"
#include "vlib/str.h"

namespace fs = std::filesystem;

namespace approot {
namespace {

constexpr const char *kBusybox = "/bin/busybox";

// Host folders bound read-only into every root, so that dynamically linked
// test programs find their libraries.
constexpr const char *kLibraryFolders[] = {"/lib", "/lib64", "/usr/lib", "/usr/lib64"};
// Beside the root: the libraries a test installed, by host library folder.
constexpr const char *kInstalledLibraries = "libraries";
constexpr const char *kDevices[] = {"/dev/null", "/dev/zero", "/dev/full", "/dev/urandom"};

[[noreturn]] void fail(const std::string &what) {
  throw std::system_error(errno, std::generic_category(), "appliance root: " + what);
}

// The outer child's exit status when the kernel refused it the namespaces.
constexpr int kNamespacesRefused = 125;

std::string quotedIfNeeded(std::string_view text) {
  bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("/._-+,=").find(c) != std::string_view::npos;
  });
  return plain && !text.empty() ? std::string(text) : ShellQuoted(text);
}

// The one line a user who is not root meets instead of a failed mount: what
// is missing and how to run the tests instead. tools/as-root runs them through
// sudo and gives the build folder back afterwards, so that no file of root's
// is left in it.
[[noreturn]] void failNeedingRoot(const std::string &what) {
  const std::string folder = quotedIfNeeded(APPROOT_TEST_DIR);
  throw std::runtime_error("appliance root: " + what +
                           ": Operation not permitted: the tests in an appliance root need root; run them with " +
                           quotedIfNeeded(APPROOT_AS_ROOT) + " " + folder + " ctest --test-dir " + folder +
                           " ... or with make test");
}

fs::path baseFolder() {
  if (const char *base = std::getenv("APPROOT_BASE")) return base;
  return APPROOT_BASE_DIR;
}

// Whether this process's "/" is a mount point. In a plain chroot it is
// not, and "/" cannot be made a private mount (see the constructor).
bool rootIsAMountPoint() {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string id, parent, device, mountRoot, mountPoint, rest;
  while (mounts >> id >> parent >> device >> mountRoot >> mountPoint) {
    if (mountPoint == "/") return true;
    std::getline(mounts, rest);
  }
  return false;
}

// Runs in the child, already inside the new namespaces: makes the mounts
// private (all of them, or the root's own where "/" is no mount point),
// binds what the root borrows from the host and enters it.
void enterRoot(const fs::path &root, const RunOptions &options, bool rootIsBound) {
  const char *privateMount = rootIsBound ? root.c_str() : "/";
  if (mount(nullptr, privateMount, nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    fail(std::string("make the mounts under ") + privateMount + " private");
  for (const char *folder : kLibraryFolders) {
    if (!fs::is_directory(folder) || fs::is_symlink(folder)) continue;
    fs::path target = root / (folder + 1);
    // Libraries a test installed lie over the host's, read-only as well.
    fs::path installed = root.parent_path() / kInstalledLibraries / (folder + 1);
    if (fs::is_directory(installed)) {
      std::string layers = "lowerdir=" + installed.string() + ":" + folder;
      if (mount("overlay", target.c_str(), "overlay", MS_RDONLY, layers.c_str()) != 0)
        fail(std::string("overlay ") + folder + " in the root");
      continue;
    }
    if (mount(folder, target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
      fail(std::string("bind ") + folder + " into the root");
    mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | MS_REC, nullptr);
  }
  for (const char *device : kDevices) {
    fs::path target = root / (device + 1);
    if (mount(device, target.c_str(), nullptr, MS_BIND, nullptr) != 0)
      fail(std::string("bind ") + device + " into the root");
  }
  fs::path proc = root / "proc";
  if (mount("proc", proc.c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
    fail("mount /proc in the root");
  if (chroot(root.c_str()) != 0) fail("chroot into the root");
  if (chdir(options.workingFolder.c_str()) != 0) fail("chdir " + options.workingFolder);
}

struct StandardStreams {
  int in = -1, out = -1, err = -1;
};

// Opened before the chroot, since the captured output lives beside the root.
StandardStreams openStandardStreams(const fs::path &folder, const RunOptions &options) {
  StandardStreams streams;
  if (options.standardInput) {
    fs::path inputFile = folder / "stdin";
    std::ofstream(inputFile, std::ios::binary) << *options.standardInput;
    streams.in = open(inputFile.c_str(), O_RDONLY);
  } else {
    streams.in = open("/dev/null", O_RDONLY);
  }
  streams.out = open((folder / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  streams.err = open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (streams.in < 0 || streams.out < 0 || streams.err < 0) fail("standard streams");
  return streams;
}

void useStandardStreams(const StandardStreams &streams, bool closeInput) {
  dup2(streams.in, 0);
  dup2(streams.out, 1);
  dup2(streams.err, 2);
  for (int fd : {streams.in, streams.out, streams.err})
    if (fd > 2) close(fd);
  if (closeInput) close(0);
}

}  // namespace

ApplianceRoot::ApplianceRoot() {
  fs::create_directories(baseFolder());
  std::string pattern = (baseFolder() / "root-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
  folder_ = pattern;
  root_ = folder_ / "root";
  try {
    buildLayout();
    // In a plain chroot "/" is no mount point, so each run makes the root's
    // own mount private instead; the root is bound onto itself to be one.
    // The bind is made while its parent may still share mounts with the
    // machine, so that its removal reaches every copy of it.
    if (!rootIsAMountPoint()) {
      if (mount(root_.c_str(), root_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        if (errno == EPERM) failNeedingRoot("bind the root onto itself");
        fail("bind the root onto itself");
      }
      rootIsBound_ = true;
    }
  } catch (...) {
    // A root that could not be made is not left behind.
    discard(false);
    throw;
  }
}

ApplianceRoot::~ApplianceRoot() { discard(std::getenv("APPROOT_KEEP") != nullptr); }

void ApplianceRoot::discard(bool keepFiles) {
  if (syslogSocket_ >= 0) close(syslogSocket_);
  if (rootIsBound_) umount2(root_.c_str(), MNT_DETACH);
  if (!keepFiles) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

fs::path ApplianceRoot::hostPath(std::string_view inRoot) const {
  std::string_view relative = inRoot;
  while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  return root_ / fs::path(relative);
}

void ApplianceRoot::buildLayout() {
  for (const char *folder :
       {"bin", "sbin", "usr/bin", "usr/sbin", "etc", "etc.defaults", "usr/velt/etc", "usr/velt/bin",
        "usr/velt/etc/rc.d", "var/log", "var/run", "volume1/upd@te", "dev", "proc", "initrd", ".approot"})
    makeFolder(folder);
  makeFolder("tmp", 01777);
  for (const char *folder : kLibraryFolders)
    if (fs::is_directory(folder) && !fs::is_symlink(folder))
      makeFolder(folder);
    else if (fs::is_symlink(folder))
      fs::create_symlink(fs::read_symlink(folder), hostPath(folder));
  for (const char *device : kDevices) writeFile(device, "", 0666);
  writeFile(kTestRootMarker, "appliance test root\n");
  writeFile(kCommandLog, "");

  installProgram(kBusybox, "/bin/busybox");
  std::FILE *list = popen("/bin/busybox --list-full", "r");
  if (list == nullptr) fail("busybox --list-full");
  char line[256];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    std::string applet = line;
    if (!applet.empty() && applet.back() == '\n') applet.pop_back();
    fs::path link = hostPath(applet);
    if (applet.empty() || fs::exists(fs::symlink_status(link))) continue;
    fs::create_directories(link.parent_path());
    // Relative, so that the link resolves inside the root even when
    // followed from the host side.
    fs::path inRootFolder = fs::path("/") / fs::path(applet).parent_path();
    fs::create_symlink(fs::path(kBusybox).lexically_relative(inRootFolder), link);
  }
  pclose(list);

  writeFile("/etc/passwd", "root:x:0:0:root:/root:/bin/sh\n");
  writeFile("/etc/group", "root:x:0:\n");

  bindSyslogSocket();
}

// A socket path must fit in sun_path (108 bytes), which a deep checkout
// exceeds; binding through the descriptor of the root's "/dev" keeps the
// path short wherever the root lies.
void ApplianceRoot::bindSyslogSocket() {
  int devFolder = open(hostPath("/dev").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (devFolder < 0) fail("open the root's /dev");
  std::string shortPath = "/proc/self/fd/" + std::to_string(devFolder) + "/log";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, shortPath.c_str());
  syslogSocket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  bool bound = syslogSocket_ >= 0 && bind(syslogSocket_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  int bindError = errno;
  close(devFolder);
  errno = bindError;
  if (!bound) fail("bind the root's /dev/log");
  chmod(hostPath("/dev/log").c_str(), 0666);
}

void ApplianceRoot::writeFile(std::string_view inRoot, std::string_view content, mode_t mode) {
  fs::path path = hostPath(inRoot);
  fs::create_directories(path.parent_path());
  // A link in the root (a busybox applet) stands for busybox itself:
  // replace the link, never write through it.
  if (fs::is_symlink(path)) fs::remove(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  out.close();
  if (!out) fail("write " + std::string(inRoot));
  chmod(path.c_str(), mode);
}

std::string ApplianceRoot::readFile(std::string_view inRoot) const {
  auto content = readFileIfExists(inRoot);
  if (!content) throw std::runtime_error("appliance root: no file " + std::string(inRoot));
  return *content;
}

std::optional<std::string> ApplianceRoot::readFileIfExists(std::string_view inRoot) const {
  fs::path path = hostPath(inRoot);
  if (!fs::is_regular_file(path)) return std::nullopt;
  return ReadWholeFileOrEmpty(path);
}

bool ApplianceRoot::exists(std::string_view inRoot) const { return fs::exists(fs::symlink_status(hostPath(inRoot))); }

void ApplianceRoot::makeFolder(std::string_view inRoot, mode_t mode) {
  fs::path path = hostPath(inRoot);
  fs::create_directories(path);
  chmod(path.c_str(), mode);
}

void ApplianceRoot::remove(std::string_view inRoot) { fs::remove_all(hostPath(inRoot)); }

void ApplianceRoot::installStandIn(std::string_view inRoot, int exitStatus, std::string_view output) {
  std::string script = "#!/bin/sh\n{ printf '%s' \"$0\"; for a in \"$@\"; do printf ' %s' \"$a\"; done; echo; } >> ";
  script += kCommandLog;
  script += "\n";
  if (!output.empty()) script += "printf '%s' " + ShellQuoted(output) + "\n";
  script += "exit " + std::to_string(exitStatus) + "\n";
  remove(inRoot);
  writeFile(inRoot, script, 0755);
}

void ApplianceRoot::installLibrary(const fs::path &hostLibrary, std::string_view inRoot) {
  fs::path inside(inRoot);
  // "/lib" may be a link to "/usr/lib" on the host: the overlay goes on the
  // folder the host really has.
  fs::path hostFolder = fs::canonical(inside.parent_path());
  fs::path target = folder_ / kInstalledLibraries / hostFolder.relative_path() / inside.filename();
  fs::create_directories(target.parent_path());
  fs::copy_file(hostLibrary, target, fs::copy_options::overwrite_existing);
  chmod(target.c_str(), 0755);
}

void ApplianceRoot::installProgram(const fs::path &hostProgram, std::string_view inRoot) {
  fs::path target = hostPath(inRoot);
  fs::create_directories(target.parent_path());
  if (fs::is_symlink(target)) fs::remove(target);  // as in writeFile
  fs::copy_file(hostProgram, target, fs::copy_options::overwrite_existing);
  chmod(target.c_str(), 0755);
}

std::vector<std::string> ApplianceRoot::recordedCommands() const {
  std::vector<std::string> commands;
  std::istringstream lines(readFile(kCommandLog));
  for (std::string line; std::getline(lines, line);) commands.push_back(line);
  return commands;
}

void ApplianceRoot::drainSyslog() {
  char datagram[8192];
  for (;;) {
    ssize_t size = recv(syslogSocket_, datagram, sizeof datagram, 0);
    if (size < 0) return;
    datagrams_.emplace_back(datagram, static_cast<size_t>(size));
  }
}

std::vector<std::string> ApplianceRoot::syslogDatagrams() {
  drainSyslog();
  return datagrams_;
}

std::vector<std::string> ApplianceRoot::syslogMessages() {
  std::vector<std::string> messages;
  for (const std::string &datagram : syslogDatagrams()) {
    // "<PRI>Mmm dd hh:mm:ss TAG: message" (TAG may carry "[pid]").
    std::string_view text = datagram;
    size_t priorityEnd = text.find('>');
    if (priorityEnd != std::string_view::npos) text.remove_prefix(priorityEnd + 1);
    if (text.size() > 16) text.remove_prefix(16);
    size_t tagEnd = text.find(": ");
    if (tagEnd != std::string_view::npos) text.remove_prefix(tagEnd + 2);
    messages.emplace_back(text);
  }
  return messages;
}

RunResult ApplianceRoot::run(const std::vector<std::string> &argv, const RunOptions &options) {
  return runChild(
      [&] {
        std::vector<char *> args;
        for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> environment = {"PATH=/bin:/sbin:/usr/bin:/usr/sbin", "HOME=/", "LANG=C"};
        environment.insert(environment.end(), options.environment.begin(), options.environment.end());
        std::vector<char *> envp;
        for (std::string &entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        execve(args[0], args.data(), envp.data());
        std::perror(args[0]);
        _exit(127);
      },
      options);
}

RunResult ApplianceRoot::runBody(const std::function<int()> &body, const RunOptions &options) {
  return runChild([&] { _exit(body()); }, options);
}

// Three processes: the outer child enters new namespaces, its child is the
// namespace's init (it mounts, enters the root and reaps), and the init's
// child is the program, which so gets ordinary signal handling. The init
// reports the program's wait status through a pipe.
RunResult ApplianceRoot::runChild(const std::function<void()> &child, const RunOptions &options) {
  std::fflush(nullptr);
  int statusPipe[2];
  if (pipe2(statusPipe, O_CLOEXEC) != 0) fail("pipe");
  pid_t testProcess = getpid();
  pid_t outer = fork();
  if (outer < 0) fail("fork");
  if (outer == 0) {
    // The run ends with the test process, however that ends (a stopped
    // make, a time-out of ctest): the kernel kills this child when its
    // parent is gone, the init with it (the init's own parent-death signal),
    // and with the init every process of the run.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != testProcess) _exit(126);
    close(statusPipe[0]);
    runNamespaces(child, options, statusPipe[1]);
  }
  close(statusPipe[1]);
  return awaitRun(outer, statusPipe[0], options);
}

// The outer child: new namespaces, then the init in them; its exit status
// is the init's.
void ApplianceRoot::runNamespaces(const std::function<void()> &child, const RunOptions &options, int statusWriteEnd) {
  if (unshare(CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWUTS) != 0) {
    if (errno == EPERM) _exit(kNamespacesRefused);
    std::perror("appliance root: new mount, PID, network and UTS namespaces");
    _exit(126);
  }
  pid_t init = fork();
  if (init < 0) _exit(126);
  if (init == 0) runInit(child, options, statusWriteEnd);
  int initStatus = 0;
  while (waitpid(init, &initStatus, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(initStatus) ? WEXITSTATUS(initStatus) : 126);
}

// The namespace's init: enters the root, starts the program and reaps every
// process until the program ended, then reports its wait status.
void ApplianceRoot::runInit(const std::function<void()> &child, const RunOptions &options, int statusWriteEnd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  StandardStreams streams;
  std::vector<int> heldLinks;  // open for the program's whole life
  try {
    if (!options.links.empty() || options.loopbackUp) heldLinks = MakeNetworkLinks(options.links);
    if (!options.hostName.empty() && sethostname(options.hostName.data(), options.hostName.size()) != 0)
      fail("set the host name");
    streams = openStandardStreams(folder_, options);
    enterRoot(root_, options, rootIsBound_);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    _exit(126);
  }
  pid_t program = fork();
  if (program == 0) {
    close(statusWriteEnd);
    close(syslogSocket_);
    useStandardStreams(streams, options.closeStandardInput);
    signal(SIGPIPE, SIG_DFL);
    child();
    _exit(127);
  }
  int status = 0;
  for (;;) {
    pid_t ended = wait(&status);
    if (ended == program) break;
    if (ended < 0 && errno != EINTR) _exit(126);
  }
  if (write(statusWriteEnd, &status, sizeof status) != sizeof status) _exit(126);
  _exit(0);
}

// The test's side: collects syslog lines while the run lasts, ends it at
// its deadline, and turns the reported wait status into a result.
RunResult ApplianceRoot::awaitRun(pid_t outer, int statusReadEnd, const RunOptions &options) {
  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  int outerStatus = 0;
  for (;;) {
    drainSyslog();
    pid_t ended = waitpid(outer, &outerStatus, WNOHANG);
    if (ended == outer) break;
    if (std::chrono::steady_clock::now() > deadline && !result.timedOut) {
      result.timedOut = true;
      kill(outer, SIGKILL);  // the init dies with it, and with the init the namespace
    }
    pollfd wake{syslogSocket_, POLLIN, 0};
    poll(&wake, 1, 10);
  }
  drainSyslog();

  int status = 0;
  bool reported = read(statusReadEnd, &status, sizeof status) == sizeof status;
  close(statusReadEnd);
  result.standardOutput = ReadWholeFileOrEmpty(folder_ / "stdout");
  result.standardError = ReadWholeFileOrEmpty(folder_ / "stderr");
  if (result.timedOut) return result;
  if (!reported && WIFEXITED(outerStatus) && WEXITSTATUS(outerStatus) == kNamespacesRefused)
    failNeedingRoot("new mount, PID, network and UTS namespaces");
  if (!reported) {
    throw std::runtime_error("appliance root: the run could not start: " + result.standardError + " (status " +
                             std::to_string(WEXITSTATUS(outerStatus)) + ")");
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace approot
