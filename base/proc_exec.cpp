#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "vlib/error.h"
#include "vlib/lock.h"
#include "vlib/proc.h"

constexpr const char *kSource = "proc_exec";

namespace {

// Closes every descriptor above the standard streams.
void CloseInheritedDescriptors() {
  if (close_range(3, ~0U, 0) == 0) return;
  for (long fd = sysconf(_SC_OPEN_MAX) - 1; fd > 2; --fd) close(static_cast<int>(fd));
}

// Runs in the forked child: never returns.
[[noreturn]] void RunChild(const char *const argv[]) {
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO) close(null);
  }
  // The parent's locks stay in force through the parent's own descriptors.
  VLIBFileLockCloseAll();
  CloseInheritedDescriptors();
  setsid();
  if (chdir("/") != 0) _exit(255);
  clearenv();
  execv(argv[0], const_cast<char *const *>(argv));
  // _exit: the parent's atexit handlers and stdio buffers are not ours.
  _exit(255);
}

}  // namespace

int VELTProcExec(const char *path, const char *arg1, const char *arg2, const char *arg3, const char *arg4) {
  if (path == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // execv reads argv up to its first NULL: the first missing argument ends
  // the list, whatever follows it.
  const char *argv[6] = {path, arg1, arg2, arg3, arg4, nullptr};

  // A SIGCHLD that is ignored (SIG_IGN or SA_NOCLDWAIT) lets the kernel reap
  // the child before it can be waited for: use the default for the wait.
  struct sigaction saved {};
  sigaction(SIGCHLD, nullptr, &saved);
  bool childIgnored = saved.sa_handler == SIG_IGN || (saved.sa_flags & SA_NOCLDWAIT) != 0;
  if (childIgnored) {
    struct sigaction waitable = saved;
    if (waitable.sa_handler == SIG_IGN) waitable.sa_handler = SIG_DFL;
    waitable.sa_flags &= ~SA_NOCLDWAIT;
    sigaction(SIGCHLD, &waitable, nullptr);
  }

  int result = -1;
  pid_t child = fork();
  if (child == 0) RunChild(argv);
  if (child > 0) {
    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
      result = errno == ECHILD ? 0 : -1;
    } else if (WIFEXITED(status)) {
      result = WEXITSTATUS(status);
    }
  }

  if (childIgnored) sigaction(SIGCHLD, &saved, nullptr);
  if (result < 0) VLIBErrSet(VLIB_ERR_CHILD, kSource, __LINE__);
  return result;
}
