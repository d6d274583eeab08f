#include "approot/appliance_root.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using approot::ApplianceRoot;

TEST(ApplianceRoot, RunsShellToolsChrootedAndCapturesOutput) {
  ApplianceRoot root;
  root.writeFile("/etc/hello", "from the root\n");
  auto result = root.run({"/bin/sh", "-c", "cat /etc/hello; echo oops >&2; exit 3"});
  ASSERT_TRUE(result.exited());
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.standardOutput, "from the root\n");
  EXPECT_EQ(result.standardError, "oops\n");
}

TEST(ApplianceRoot, WritesStayInsideTheRoot) {
  ApplianceRoot root;
  auto result = root.run({"/bin/sh", "-c", "echo x > /etc/approot-probe && mkdir -p /tmp/lock"});
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(root.readFile("/etc/approot-probe"), "x\n");
  EXPECT_TRUE(root.exists("/tmp/lock"));
  EXPECT_FALSE(std::ifstream("/etc/approot-probe").good());
}

TEST(ApplianceRoot, RunsInPrivatePidAndNetworkNamespaces) {
  ApplianceRoot root;
  auto result =
      root.run({"/bin/sh", "-c", "echo $$; ls /sys/class/net 2>/dev/null | wc -l; cat /proc/net/dev | wc -l"});
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput.substr(0, 2), "2\n");               // the namespace's init is 1
  EXPECT_NE(result.standardOutput.find("\n3\n"), std::string::npos);  // only "lo" in /proc/net/dev
}

TEST(ApplianceRoot, RecordsStandInCommandLines) {
  ApplianceRoot root;
  root.installStandIn("/usr/velt/bin/veltlogset1", 4, "printed\n");
  auto result = root.run({"/bin/sh", "-c", "/usr/velt/bin/veltlogset1 -a 'two words'; echo status=$?"});
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "printed\nstatus=4\n");
  ASSERT_EQ(root.recordedCommands(), std::vector<std::string>{"/usr/velt/bin/veltlogset1 -a two words"});
}

TEST(ApplianceRoot, BodiesSeeTheRootAndSyslogArrives) {
  ApplianceRoot root;
  auto result = root.runBody([] {
    if (access(approot::kTestRootMarker, F_OK) != 0) return 1;
    openlog("probe", 0, LOG_USER);
    for (int i = 0; i < 50; ++i) syslog(LOG_ERR, "line %d", i);
    return 0;
  });
  ASSERT_EQ(result.exitStatus, 0);
  auto messages = root.syslogMessages();
  ASSERT_EQ(messages.size(), 50u);
  EXPECT_EQ(messages.front(), "line 0");
  EXPECT_EQ(messages.back(), "line 49");
}

// A checkout may lie deep and contain blanks; the root's "/dev/log" path
// then no longer fits a socket address, yet syslog must still arrive.
TEST(ApplianceRoot, WorksUnderADeepFolderWithBlanks) {
  const char *previous = std::getenv("APPROOT_BASE");
  std::string saved = previous ? previous : "";
  std::string deep = std::string(APPROOT_TEST_BASE) + "/a folder with blanks/" + std::string(90, 'd');
  setenv("APPROOT_BASE", deep.c_str(), 1);
  {
    ApplianceRoot root;
    auto result = root.runBody([] {
      openlog("probe", 0, LOG_USER);
      syslog(LOG_ERR, "from deep down");
      return 0;
    });
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(root.syslogMessages(), std::vector<std::string>{"from deep down"});
  }
  if (previous)
    setenv("APPROOT_BASE", saved.c_str(), 1);
  else
    unsetenv("APPROOT_BASE");
}

TEST(ApplianceRoot, ReportsSignalsAndTimeOuts) {
  ApplianceRoot root;
  auto killed = root.runBody([] {
    raise(SIGKILL);
    return 0;
  });
  EXPECT_EQ(killed.signal, SIGKILL);

  approot::RunOptions quick;
  quick.timeoutSeconds = 1;
  auto stuck = root.run({"/bin/sleep", "30"}, quick);
  EXPECT_TRUE(stuck.timedOut);
}

// A test killed by a signal (a stopped make, ctest's time-out) leaves none
// of its run's processes behind: they would run on, as root, with files of
// the build folder open.
TEST(ApplianceRoot, ARunEndsWithTheTestProcessThatStartedIt) {
  ApplianceRoot root;
  // The run's program inherits the write end: the read end meets its end
  // of file when the program has ended.
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    close(held[0]);
    std::string started = "echo started >&" + std::to_string(held[1]) + "; exec sleep 60";
    root.run({"/bin/sh", "-c", started});
    _exit(0);
  }
  close(held[1]);
  pollfd run{held[0], POLLIN, 0};
  char said[8];
  ASSERT_EQ(poll(&run, 1, 30000), 1);
  ASSERT_GT(read(held[0], said, sizeof said), 0);
  kill(test, SIGKILL);
  waitpid(test, nullptr, 0);
  ASSERT_EQ(poll(&run, 1, 10000), 1) << "the run's program still runs";
  EXPECT_EQ(read(held[0], said, sizeof said), 0);
  close(held[0]);
}

TEST(ApplianceRoot, CanStartWithStandardInputClosed) {
  ApplianceRoot root;
  approot::RunOptions closed;
  closed.closeStandardInput = true;
  auto result = root.runBody([] { return fcntl(0, F_GETFD) == -1 ? 0 : 1; }, closed);
  EXPECT_EQ(result.exitStatus, 0);
}

}  // namespace

namespace {

TEST(ApplianceRoot, StandInsReplaceAppletLinksInsteadOfWritingThroughThem) {
  ApplianceRoot root;
  root.installStandIn("/bin/mv", 0);
  root.installProgram("/bin/true", "/bin/cp");
  auto result = root.run({"/bin/sh", "-c", "/bin/mv a b; /bin/cp; /bin/echo busybox intact"});
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, "busybox intact\n");
  EXPECT_EQ(root.recordedCommands(), std::vector<std::string>{"/bin/mv a b"});
}

}  // namespace

namespace {

// Takes CAP_SYS_ADMIN, which private namespaces and mounts need, from this
// process: root without it is refused them as any other user is.
bool DropSystemAdministration() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  constexpr unsigned kSysAdmin = 1u << CAP_SYS_ADMIN;
  data[0].effective &= ~kSysAdmin;
  data[0].permitted &= ~kSysAdmin;
  data[0].inheritable &= ~kSysAdmin;
  return syscall(SYS_capset, &header, data) == 0;
}

// A user who runs the tests without root meets one line that says how to
// run them, and each failed test leaves no root behind.
TEST(ApplianceRoot, WithoutTheRightToMakeNamespacesSaysHowToRunAndLeavesNothing) {
  std::filesystem::path base = std::filesystem::path(APPROOT_TEST_BASE) / "refused";
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  int messagePipe[2];
  ASSERT_EQ(pipe(messagePipe), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(messagePipe[0]);
    setenv("APPROOT_BASE", base.c_str(), 1);
    std::string message = "the root was made";
    if (!DropSystemAdministration()) {
      message = "capset failed";
    } else {
      try {
        ApplianceRoot root;
        root.run({"/bin/true"});
      } catch (const std::exception &error) {
        message = error.what();
      }
    }
    ssize_t ignored = write(messagePipe[1], message.data(), message.size());
    (void)ignored;
    _exit(0);
  }
  close(messagePipe[1]);
  std::string message;
  char buffer[512];
  for (ssize_t size; (size = read(messagePipe[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size);
  close(messagePipe[0]);
  waitpid(child, nullptr, 0);

  EXPECT_NE(message.find("need root"), std::string::npos) << message;
  // The paths are quoted as the shell needs them, whatever they hold.
  EXPECT_NE(message.find("tools/as-root"), std::string::npos) << message;
  EXPECT_NE(message.find(" ctest --test-dir "), std::string::npos) << message;
  EXPECT_EQ(message.find("sudo"), std::string::npos) << message;
  EXPECT_NE(message.find("make test"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  EXPECT_TRUE(std::filesystem::is_empty(base));
  std::filesystem::remove_all(base);
}

}  // namespace
