#include <signal.h>

#include <fstream>
#include <string>

#include "vlib/proc.h"

namespace {

constexpr const char *kQirmdPidFile = "/var/run/qirmd.pid";
constexpr const char *kQirmdName = "qirmd";

// A pid file outlives its daemon, and the pid may since belong to another
// process: only a process that is the daemon gets the signal.
bool IsQirmd(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  return std::getline(comm, name) && name == kQirmdName;
}

}  // namespace

int VELTSignalQirmd(int signal) {
  int pid = VELTPidFileRead(kQirmdPidFile);
  if (pid < 1 || !IsQirmd(pid)) return 0;
  return kill(pid, signal) == 0 ? 0 : -1;
}
