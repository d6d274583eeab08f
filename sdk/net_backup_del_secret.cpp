/*
 * Removes the line for name from the rsync secrets file; an invalid name or a missing file gives
 * -1.
 */
#include <errno.h>
#include <sys/stat.h>
#include <syslog.h>

#include <string>

#include "rsync_internal.h"
#include "velt/rsync.h"
#include "vlib/file.h"

int NetBackupDelSecret(const char *name) {
  if (!RsyncINameIsValid(name)) return -1;
  struct stat status {};
  if (stat(VELT_RSYNCD_SECRETS, &status) != 0) {
    syslog(LOG_ERR, "%s %s(%d): stat(%s) failed! error_code[%d]=[%m]\n", kRsyncSource, __func__, __LINE__,
           VELT_RSYNCD_SECRETS, errno);
    return -1;
  }
  // The ':' keeps "root" from matching a line for "rootx".
  std::string prefix = std::string(name) + ":";
  if (VLIBFileSetLine(VELT_RSYNCD_SECRETS, prefix.c_str(), nullptr, OP_FIND_PREFIX) < 0) {
    syslog(LOG_ERR, "%s %s(%d): VLIBFileSetLine(szFile=[%s], szKey=[%s]) failed (Delete Failed)", kRsyncSource,
           __func__, __LINE__, VELT_RSYNCD_SECRETS, prefix.c_str());
    return -1;
  }
  return 0;
}
