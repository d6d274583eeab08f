// Runs of the real updater for the power-cut tables: started as the
// appliance starts it, inside the root's probe body, where a power cut
// ends it (and every other process that used the chip) with SIGKILL.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "appliance_fixture.h"

namespace power_cut {

// program (with the updater's path as its argument when it is an emulator,
// else the updater itself) in a child: "exit <status>", or "signal 9" when
// the power failed under it.
inline std::string RunUpdater(const std::vector<std::string> &program = {updater_fixture::kUpdaterInRoot}) {
  pid_t child = fork();
  if (child == 0) {
    std::vector<char *> argv;
    for (const std::string &word : program) argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
  return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                             : "exit " + std::to_string(WEXITSTATUS(status));
}

// POWER_CUT_ALL=1: every cut of a table, not the share make test runs.
inline bool EveryCut() {
  const char *all = std::getenv("POWER_CUT_ALL");
  return all != nullptr && std::string(all) == "1";
}

}  // namespace power_cut
