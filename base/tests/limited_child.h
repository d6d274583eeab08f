// Runs a file operation in a forked child whose resource limits are
// lowered, so that an open or a write fails the way it does on a full or
// busy appliance.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "vlib/error.h"

struct LimitedChildResult {
  int result;
  VLIBERRCODE code;
};

// resource is RLIMIT_NOFILE (every descriptor below the limit is then used
// up) or RLIMIT_FSIZE (bytes a file may grow to).
inline LimitedChildResult RunWithLimit(int resource, rlim_t limit, int (*operation)(const char *file),
                                       const char *file) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {-99, 0};
  pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit low{limit, limit};
    setrlimit(resource, &low);
    if (resource == RLIMIT_NOFILE) {
      while (dup(0) >= 0) {
      }
    }
    LimitedChildResult out{operation(file), 0};
    out.code = VLIBErrGet();
    (void)!write(pipeEnds[1], &out, sizeof out);
    _exit(0);
  }
  close(pipeEnds[1]);
  LimitedChildResult out{-99, 0};
  (void)!read(pipeEnds[0], &out, sizeof out);
  close(pipeEnds[0]);
  waitpid(child, nullptr, 0);
  return out;
}
