#include <syslog.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "velt/schedule.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/proc.h"

namespace {

constexpr const char *kSource = "crontab_update_crontab";

// A job named by an empty text would be every line; one holding a line
// break is no line at all.
bool IsJobText(const char *text) { return text[0] != '\0' && std::strpbrk(text, "\r\n") == nullptr; }

// 1 when a line contains command, 0 when none does, -1 when the crontab
// cannot be read. A line of any length counts.
int JobLineExists(const char *command) {
  char line[128];
  int found = VLIBFileGetLine(VELT_CRONTAB, command, line, sizeof line, 0);
  if (found > 0 || (found < 0 && VLIBErrGet() == VLIB_ERR_BUFFER_SIZE)) return 1;
  return found;
}

// The daemon's pid is passed to kill as one checked number: no shell reads
// the pid file's text.
void ReloadCron() {
  int pid = VELTPidFileRead(VELT_CROND_PID_FILE);
  std::string pidText = std::to_string(pid);
  if (pid <= 0 || VELTProcExec("/bin/kill", "-HUP", pidText.c_str()) != 0)
    syslog(LOG_ERR, "%s (%d) Failed to hup crond", kSource, __LINE__);
}

}  // namespace

int VELTCrontabUpdate(const char *command, const char *line) {
  if (command == nullptr || !IsJobText(command) || (line != nullptr && std::strpbrk(line, "\r\n") != nullptr)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (line == nullptr) {
    if (VLIBFileSetLine(VELT_CRONTAB, command, nullptr, 0) < 0) {
      syslog(LOG_ERR, "%s (%d) Failed to remove line in crontab (0x%x)", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
  } else {
    int exists = JobLineExists(command);
    if (exists < 0) {
      syslog(LOG_ERR, "%s (%d) Failed to get line in crontab (0x%x)", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    if (exists == 0 && VLIBFileAddLine(VELT_CRONTAB, nullptr, line, OP_ADD_AFTER) < 0) {
      syslog(LOG_ERR, "%s (%d) Failed to add line in crontab (0x%x)", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    if (exists == 1 && VLIBFileSetLine(VELT_CRONTAB, command, line, 0) < 0) {
      syslog(LOG_ERR, "%s (%d) Failed to set line in crontab (0x%x)", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
  }
  ReloadCron();
  return 0;
}
