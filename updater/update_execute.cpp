/*
 * Runs a shell command with std::system and turns its wait status into 0 or -1, logging every
 * failure except a null command.
 */
#include "update_execute.h"

#include <sys/wait.h>
#include <syslog.h>

#include <cstdlib>

int UPDTExecute(const char *command) {
  if (command == nullptr) return -1;
  int status = std::system(command);
  // -1 means no shell could be started or waited for.
  if (status == -1) {
    syslog(LOG_ERR, "%s(%d): failed to execute cmd=[%s], ret = %d", __func__, __LINE__, command, -1);
    return -1;
  }
  if (WIFSIGNALED(status)) {
    syslog(LOG_ERR, "%s(%d): cmd=[%s] ended by signal %d", __func__, __LINE__, command, WTERMSIG(status));
    return -1;
  }
  int exitStatus = WEXITSTATUS(status);
  if (exitStatus != 0) {
    syslog(LOG_ERR, "%s(%d): failed to execute cmd=[%s], ret = %d", __func__, __LINE__, command, exitStatus);
    return -1;
  }
  return 0;
}
