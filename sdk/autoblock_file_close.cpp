#include <sys/file.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>

#include "velt/autoblock.h"

void AutoBlockFileClose(int fd) {
  if (fd < 0) return;
  if (flock(fd, LOCK_UN) != 0)
    syslog(LOG_ERR, "%s:%d Fail to unlock autoblock file, errno=[%d/%m]", "autoblock_file_close", __LINE__, errno);
  close(fd);
}
