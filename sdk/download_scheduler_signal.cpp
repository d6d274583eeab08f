/*
 * Sends a signal to the download scheduler whose process id is read from its pid file. It returns
 * 0 when the file is missing, when the id is not positive or when the process is already gone, and
 * -1 on any other failure.
 */
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "velt/download.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTDownloadSchedulerSignal(int signal) {
  int fd = open(VELT_SCHEDULER_PID_FILE, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return 0;
    syslog(LOG_ERR, "%s (%d) Failed to open scheduler pid. %s (%d)", kSource, __LINE__, strerror(errno), errno);
    return -1;
  }
  char text[1024];
  ssize_t length = read(fd, text, sizeof text - 1);
  close(fd);
  if (length <= 0) return -1;
  text[length] = '\0';
  long pid = strtol(text, nullptr, 10);
  // strtol gives 0 for text without leading digits, so unusable content counts as no scheduler.
  if (pid <= 0) return 0;
  // ESRCH means no such process exists, which counts as nothing to signal.
  if (kill(static_cast<pid_t>(pid), signal) != 0 && errno != ESRCH) {
    syslog(LOG_ERR, "%s (%d) Failed to send HUP to scheduler, reason=%s(%d)", kSource, __LINE__, strerror(errno),
           errno);
    return -1;
  }
  return 0;
}
