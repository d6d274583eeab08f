// A throwaway appliance root for tests: a folder laid out like the
// appliance's file system (busybox applets for the shell tools, recording
// stand-ins for the appliance's own programs, fixture files), in which a
// program or a test body runs chrooted inside private mount, PID, network and
// UTS namespaces. Nothing of the machine outside the root is written: system
// libraries are bound in read-only, and "/dev/log" is a datagram socket of
// the test, so syslog lines can be read back.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace approot {

// Marker whose presence tells code built for tests that it runs inside a
// test root (the simulated flash refuses to run anywhere else).
inline constexpr const char *kTestRootMarker = "/.approot/test-root";
// Where the recording stand-ins append their command lines.
inline constexpr const char *kCommandLog = "/.approot/commands.log";

// A tap (an Ethernet link, with the speed and duplex ETHTOOL_GSET reports)
// or a tun (a point-to-point link) in the run's network namespace.
struct NetworkLink {
  std::string name;
  bool tap = true;
  int speed = 1000;  // Mb/s
  int duplex = 1;    // 0 half, 1 full
  int mtu = 1500;
  std::string address;  // "a.b.c.d/prefix", empty: none
  bool up = true;
};

struct RunOptions {
  std::string workingFolder = "/";
  std::vector<std::string> environment;      // "NAME=value"; PATH is always set
  std::optional<std::string> standardInput;  // nullopt: /dev/null
  bool closeStandardInput = false;           // start with descriptor 0 closed
  int timeoutSeconds = 120;
  // The host name of the run's own UTS namespace; empty: the host's.
  std::string hostName;
  // Links made before the program starts (loopback is then up as well).
  std::vector<NetworkLink> links;
  // Loopback up also without links (for servers on 127.0.0.1).
  bool loopbackUp = false;
};

struct RunResult {
  int exitStatus = -1;  // when the program exited
  int signal = 0;       // the signal that ended it, or 0
  bool timedOut = false;
  std::string standardOutput;
  std::string standardError;
  bool exited() const { return signal == 0 && !timedOut; }
};

class ApplianceRoot {
 public:
  ApplianceRoot();
  ~ApplianceRoot();
  ApplianceRoot(const ApplianceRoot &) = delete;
  ApplianceRoot &operator=(const ApplianceRoot &) = delete;

  // The host path of the root folder, and of a path inside the root.
  const std::filesystem::path &hostRoot() const { return root_; }
  std::filesystem::path hostPath(std::string_view inRoot) const;

  void writeFile(std::string_view inRoot, std::string_view content, mode_t mode = 0644);
  std::string readFile(std::string_view inRoot) const;
  std::optional<std::string> readFileIfExists(std::string_view inRoot) const;
  bool exists(std::string_view inRoot) const;
  void makeFolder(std::string_view inRoot, mode_t mode = 0755);
  void remove(std::string_view inRoot);

  // A program of the appliance that records its command line (the path it
  // was started as and each argument, separated by one blank) and exits
  // with exitStatus after printing output.
  void installStandIn(std::string_view inRoot, int exitStatus = 0, std::string_view output = "");
  // Makes a shared library of the host appear at inRoot, a path in one of
  // the library folders (which the root borrows from the host read-only),
  // for the runs that follow.
  void installLibrary(const std::filesystem::path &hostLibrary, std::string_view inRoot);
  // Copies a program of the host (for example the updater) into the root.
  void installProgram(const std::filesystem::path &hostProgram, std::string_view inRoot);
  // The command lines the stand-ins recorded so far, in order.
  std::vector<std::string> recordedCommands() const;

  // The messages received on "/dev/log" so far, without the priority, the
  // time stamp and the tag ("<11>Dec 14 09:00:00 updater: text" -> "text").
  std::vector<std::string> syslogMessages();
  std::vector<std::string> syslogDatagrams();

  // Runs argv (argv[0] a path inside the root) chrooted in the root.
  RunResult run(const std::vector<std::string> &argv, const RunOptions &options = {});
  // Runs body in a forked child chrooted in the root; its result is the
  // child's exit status.
  RunResult runBody(const std::function<int()> &body, const RunOptions &options = {});

 private:
  RunResult runChild(const std::function<void()> &child, const RunOptions &options);
  [[noreturn]] void runNamespaces(const std::function<void()> &child, const RunOptions &options, int statusWriteEnd);
  [[noreturn]] void runInit(const std::function<void()> &child, const RunOptions &options, int statusWriteEnd);
  RunResult awaitRun(pid_t outer, int statusReadEnd, const RunOptions &options);
  void buildLayout();
  // Closes what the root holds open and removes its folder (unless kept).
  void discard(bool keepFiles);
  void bindSyslogSocket();
  void drainSyslog();

  std::filesystem::path folder_;  // holds root/ and the captured output
  std::filesystem::path root_;
  bool rootIsBound_ = false;  // the root is a mount of its own (see the constructor)
  int syslogSocket_ = -1;
  std::vector<std::string> datagrams_;
};

}  // namespace approot
