// A run of the updater's steps killed at a chosen moment together with every
// process it started (the shell of a "mv", say): one left running would go on
// changing files while the test judges them.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace killed_run {

// Runs run() in a child that leads a process group of its own, kills the
// group after pauseMicroseconds and returns once every process of the group
// has ended. The caller becomes the reaper of its descendants, so that what
// the killed child leaves behind is the caller's to wait for.
template <typename Run>
void KillAfter(Run run, useconds_t pauseMicroseconds) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    run();
    _exit(0);
  }
  setpgid(child, child);
  usleep(pauseMicroseconds);
  kill(-child, SIGKILL);
  while (waitpid(-child, nullptr, 0) > 0 || errno == EINTR) {
  }
}

}  // namespace killed_run
