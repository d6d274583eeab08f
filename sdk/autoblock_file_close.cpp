/*
 * Unlocks and closes an auto-block descriptor. A failed unlock is only logged, and a negative
 * descriptor is ignored.
 */
#include <sys/file.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>

#include "velt/autoblock.h"

constexpr const char *kSource = "autoblock_file_close";

void AutoBlockFileClose(int fd) {
  if (fd < 0) return;
  if (flock(fd, LOCK_UN) != 0)
    syslog(LOG_ERR, "%s:%d Fail to unlock autoblock file, errno=[%d/%m]", kSource, __LINE__, errno);
  close(fd);
}
