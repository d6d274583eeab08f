// The process runner, pid files, the event-daemon signal and the date.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include "approot/appliance_root.h"
#include "scratch_folder.h"
#include "vlib/error.h"
#include "vlib/proc.h"

namespace {

struct ExecCase {
  const char *script;
  int status;
};

class ProcExecStatus : public testing::TestWithParam<ExecCase> {};

// Statuses up to 255 come back unchanged as the return value.
TEST_P(ProcExecStatus, ReturnsTheExitStatus) {
  EXPECT_EQ(VELTProcExec("/bin/sh", "-c", GetParam().script), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ProcExecStatus,
                         testing::Values(ExecCase{"exit 0", 0}, ExecCase{"exit 7", 7}, ExecCase{"exit 255", 255}));

TEST(ProcExec, PassesArgumentsUpToTheFirstMissingOne) {
  // The words after the script become $0, $1 and so on, so "zero" is $0 and $# is 1. A null ends
  // the list, so "ignored" is never passed and $# is 0.
  EXPECT_EQ(VELTProcExec("/bin/sh", "-c", "exit $#", "zero", "one"), 1);
  EXPECT_EQ(VELTProcExec("/bin/sh", "-c", "exit $#", nullptr, "ignored"), 0);
  // Arguments reach the program as they are, with no shell between.
  EXPECT_EQ(VELTProcExec("/bin/sh", "-c", "[ \"$0\" = 'a b;c' ] && [ \"$1\" = '$HOME' ]", "a b;c", "$HOME"), 0);
}

TEST(ProcExec, CopiesWithCpAndReportsItsFailure) {
  ScratchFolder folder;
  folder.write("source", "data");
  std::string source = folder.path("source");
  std::string target = folder.path("target");
  EXPECT_EQ(VELTProcExec("/bin/cp", "-Rf", source.c_str(), target.c_str()), 0);
  EXPECT_EQ(folder.read("target"), "data");
  std::string missing = folder.path("missing");
  // cp's own failure status, 1, comes back as the result.
  EXPECT_EQ(VELTProcExec("/bin/cp", "-Rf", missing.c_str(), target.c_str()), 1);
}

TEST(ProcExec, ReportsAMissingProgramAsStatus255AndADeathBySignalAsFailure) {
  // A program that cannot be started gives status 255. A child killed by a signal gives -1 with
  // VLIB_ERR_CHILD.
  EXPECT_EQ(VELTProcExec("/nonexistent/program", "x"), 255);
  EXPECT_EQ(VELTProcExec("/bin/sh", "-c", "kill -9 $$"), -1);
  EXPECT_EQ(VLIBErrGet(), VLIB_ERR_CHILD);
  EXPECT_EQ(VELTProcExec(nullptr), -1);
}

TEST(ProcExec, StartsTheChildCleanAndSilent) {
  setenv("VLIB_PROC_MARKER", "inherited", 1);
  // A descriptor the parent left open without close-on-exec.
  int stray = dup2(open("/dev/zero", O_RDONLY), 50);
  ASSERT_EQ(stray, 50);
  struct Case {
    const char *what;
    const char *script;
  } cases[] = {
      {"environment", "[ -z \"$VLIB_PROC_MARKER\" ] && [ -z \"$HOME\" ]"},
      {"descriptors", "! [ -e /proc/$$/fd/50 ] && ! [ -e /proc/$$/fd/3 ]"},
      {"standard streams",
       "for fd in 0 1 2; do [ \"$(/usr/bin/readlink /proc/$$/fd/$fd)\" = /dev/null ] || exit 1; done"},
      {"working folder", "[ \"$(pwd)\" = / ]"},
      {"own session", "[ \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ ]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VELTProcExec("/bin/sh", "-c", c.script), 0);
  }
  close(stray);
  unsetenv("VLIB_PROC_MARKER");
}

// With SIGCHLD ignored or set to SA_NOCLDWAIT, the kernel reaps children itself and waitpid could
// not get the status. The runner must still return 3 and leave the disposition as it found it.
TEST(ProcExec, WaitsEvenWhenChildrenAreIgnoredAndRestoresThatAfter) {
  struct Case {
    const char *what;
    void (*handler)(int);
    int flags;
  } cases[] = {{"SIG_IGN", SIG_IGN, 0}, {"SA_NOCLDWAIT", SIG_DFL, SA_NOCLDWAIT}};
  struct sigaction original {};
  sigaction(SIGCHLD, nullptr, &original);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    struct sigaction ignoring {};
    ignoring.sa_handler = c.handler;
    ignoring.sa_flags = c.flags;
    sigaction(SIGCHLD, &ignoring, nullptr);
    EXPECT_EQ(VELTProcExec("/bin/sh", "-c", "exit 3"), 3);
    struct sigaction after {};
    sigaction(SIGCHLD, nullptr, &after);
    EXPECT_EQ(after.sa_handler, c.handler);
    EXPECT_EQ(after.sa_flags & SA_NOCLDWAIT, c.flags);
  }
  sigaction(SIGCHLD, &original, nullptr);
}

TEST(ProcExec, AnInterruptedWaitGoesOn) {
  struct sigaction interrupting {};
  interrupting.sa_handler = [](int) {};  // no SA_RESTART: waitpid sees EINTR
  struct sigaction original {};
  sigaction(SIGALRM, &interrupting, &original);
  // Interrupts about ten times during the child's 0.2 s run, and each interruption must be retried
  // rather than returned.
  itimerval every20ms{{0, 20000}, {0, 20000}};
  setitimer(ITIMER_REAL, &every20ms, nullptr);
  int status = VELTProcExec("/bin/sh", "-c", "sleep 0.2; exit 4");
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &original, nullptr);
  EXPECT_EQ(status, 4);
}

// Only a leading number counts. Text or an empty file gives 0, while a missing file or a null path
// gives -1.
TEST(PidFileRead, ReadsTheLeadingNumber) {
  ScratchFolder folder;
  struct Case {
    const char *content;
    int pid;
  } cases[] = {{"1234\n", 1234}, {"42", 42}, {"abc\n", 0}, {"", 0}, {"7 extra\n", 7}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.content);
    std::string file = folder.write("daemon.pid", c.content);
    EXPECT_EQ(VELTPidFileRead(file.c_str()), c.pid);
  }
  EXPECT_EQ(VELTPidFileRead(folder.path("missing.pid").c_str()), -1);
  EXPECT_EQ(VELTPidFileRead(nullptr), -1);
}

// Starts a child named name that waits for a signal; returns its pid.
pid_t StartNamedProcess(const char *name) {
  // The child renames itself with PR_SET_NAME and then sleeps in pause until a signal ends it.
  pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_NAME, name);
    for (;;) pause();
  }
  return child;
}

// Gives the number of the signal that ended child, 0 for a normal exit, or -1 if waitpid failed.
int TerminatingSignal(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Returns 0 in every case, but signals only a process whose name is qirmd. Return codes 1 to 6 in
// the body mark the failing step.
TEST(SignalQirmd, SignalsOnlyTheRunningDaemon) {
  approot::ApplianceRoot root;
  root.makeFolder("/var/run");
  auto result = root.runBody([] {
    auto writePid = [](pid_t pid) {
      std::FILE *file = std::fopen("/var/run/qirmd.pid", "w");
      std::fprintf(file, "%d\n", pid);
      std::fclose(file);
    };
    // No pid file, or no pid in it: nobody to signal.
    if (VELTSignalQirmd(SIGTERM) != 0) return 1;
    writePid(0);
    if (VELTSignalQirmd(SIGTERM) != 0) return 2;
    // A stale pid now used by another program.
    pid_t other = StartNamedProcess("crond");
    writePid(other);
    if (VELTSignalQirmd(SIGTERM) != 0) return 3;
    usleep(100000);
    // WNOHANG returning 0 means crond is still running, so it was not signalled.
    if (waitpid(other, nullptr, WNOHANG) != 0) return 4;
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    // The daemon itself.
    pid_t daemon = StartNamedProcess("qirmd");
    // Gives the child time to set its name before the pid is written and checked.
    usleep(50000);
    writePid(daemon);
    if (VELTSignalQirmd(SIGUSR1) != 0) return 5;
    if (TerminatingSignal(daemon) != SIGUSR1) return 6;
    return 0;
  });
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(TimeDateGet, GivesTheLocalDate) {
  VELTTIMEDATE date{};
  std::tm expected{};
  // Up to three tries, keeping only a run where the seconds before and after the call match, so
  // that the expected date and the fetched one fall in the same second.
  for (int tries = 0; tries < 3; ++tries) {
    std::time_t before = std::time(nullptr);
    ASSERT_EQ(VELTTimeDateGet(&date), 0);
    if (std::time(nullptr) == before) {
      localtime_r(&before, &expected);
      break;
    }
  }
  // tm counts years from 1900 and months from 0, while the fetched date holds the full year and
  // months 1 to 12.
  EXPECT_EQ(date.year, expected.tm_year + 1900);
  EXPECT_EQ(date.month, expected.tm_mon + 1);
  EXPECT_EQ(date.day, expected.tm_mday);
  EXPECT_EQ(date.hour, expected.tm_hour);
  EXPECT_EQ(date.minute, expected.tm_min);
  EXPECT_EQ(date.second, expected.tm_sec);
  EXPECT_EQ(VELTTimeDateGet(nullptr), -1);
}

}  // namespace
