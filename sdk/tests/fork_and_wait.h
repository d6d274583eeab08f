// Bodies run at once in child processes, for the tests of the stores under
// concurrent writers and readers.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

// Forks count children, child i exiting with body(i), and waits for all of
// them; gives back how many did not exit with 0 (or could not be started),
// each reported on standard error.
inline int ForkAndWait(int count, const std::function<int(int)> &body) {
  std::vector<pid_t> children;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    pid_t child = fork();
    if (child == 0) _exit(body(i));
    if (child > 0) {
      children.push_back(child);
    } else {
      perror("fork");
      ++failures;
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "child ended with %d\n", status);
      ++failures;
    }
  }
  return failures;
}
