#include <syslog.h>

#include <cstring>
#include <string>

#include "rsync_internal.h"
#include "velt/rsync.h"
#include "vlib/file.h"

int VELTNetBackupGetServerPasswd(const char *name, char *buffer, int size) {
  if (name == nullptr || buffer == nullptr || size <= 0) return -1;
  const char *rsyncName = std::strcmp(name, "admin") == 0 ? "root" : name;
  // A line is the account's only when it begins with the name and ":";
  // "rsync:xroot:abc" holds "root:" but is another account's.
  std::string key = std::string(rsyncName) + ":";
  char line[3090];
  if (!RsyncINameIsValid(rsyncName) ||
      VLIBFileGetLine(VELT_RSYNCD_SECRETS, key.c_str(), line, sizeof line, OP_FIND_PREFIX) <= 0) {
    syslog(LOG_ERR, "%s(%d):can not get rsync server password! ", __func__, __LINE__);
    return -1;
  }
  const char *colon = std::strchr(line, ':');
  if (colon == nullptr) {
    syslog(LOG_ERR, "%s(%d): %s format error! ", __func__, __LINE__, VELT_RSYNCD_SECRETS);
    return -1;
  }
  std::strncpy(buffer, colon + 1, size - 1);
  buffer[size - 1] = '\0';
  return 0;
}
