#include <signal.h>

#include <cstdio>
#include <cstring>

#include "vlib/proc.h"

namespace {

constexpr const char *kQirmdPidFile = "/var/run/qirmd.pid";
constexpr const char *kQirmdName = "qirmd";

// A pid file outlives its daemon, and the pid may since belong to another
// process: only a process that is the daemon gets the signal. Read with
// stdio: a file stream here would link the whole iostream and locale
// machinery into the static appliance program.
bool IsQirmd(int pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/comm", pid);
  std::FILE *comm = std::fopen(path, "re");
  if (comm == nullptr) return false;
  char name[32];
  bool read = std::fgets(name, sizeof name, comm) != nullptr;
  std::fclose(comm);
  if (!read) return false;
  name[std::strcspn(name, "\n")] = '\0';
  return std::strcmp(name, kQirmdName) == 0;
}

}  // namespace

int VELTSignalQirmd(int signal) {
  int pid = VELTPidFileRead(kQirmdPidFile);
  if (pid < 1 || !IsQirmd(pid)) return 0;
  return kill(pid, signal) == 0 ? 0 : -1;
}
