/*
 * Stores the "newName:password" line in the rsync secrets file. When the file is missing,
 * CreateSecrets writes it whole under a temporary name and renames it into place. Otherwise the
 * old name's line is replaced, or the line is appended when there is no old name or no line for
 * it.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "rsync_internal.h"
#include "velt/rsync.h"
#include "vlib/file.h"

namespace {

// A missing secrets file is made whole beside its place, closed to others
// and owned by the daemon's group before it holds a secret, and then
// renamed into place.
bool CreateSecrets(const std::string &line) {
  // The temporary file sits in /etc beside the secrets file, so the rename stays within one file
  // system.
  char temporary[] = "/etc/rsyncd.secrets.XXXXXX";
  int fd = mkostemp(temporary, O_CLOEXEC);
  if (fd < 0) {
    syslog(LOG_ERR, "%s %s(%d): VELTFOpen(%s, \"w\") failed! error_code[%d]=[%m]", kRsyncSource, __func__, __LINE__,
           VELT_RSYNCD_SECRETS, errno);
    return false;
  }
  std::string text = line + "\n";
  // The && chain stops at the first failing step, and mode and owner are set before the secret is
  // written.
  bool written = fchmod(fd, 0640) == 0 && fchown(fd, 0, 25) == 0 &&
                 write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  // close runs first, so the descriptor is closed even after a failed write; the rename happens
  // only when every earlier step succeeded.
  written = close(fd) == 0 && written && rename(temporary, VELT_RSYNCD_SECRETS) == 0;
  if (!written) {
    syslog(LOG_ERR, "%s: %s(%d) - writing %s failed! error_code[%d]=[%m]", kRsyncSource, __func__, __LINE__,
           VELT_RSYNCD_SECRETS, errno);
    unlink(temporary);
  }
  return written;
}

}  // namespace

int NetBackupSetRsyncdSecrets(const char *oldName, const char *newName, const char *password) {
  if (!RsyncINameIsValid(newName) || !RsyncIPasswordIsValid(password) ||
      (oldName != nullptr && !RsyncINameIsValid(oldName))) {
    syslog(LOG_ERR, "%s %s(%d) : bad argument", kRsyncSource, __func__, __LINE__);
    return -1;
  }
  std::string line = std::string(newName) + ":" + password;
  struct stat status {};
  if (stat(VELT_RSYNCD_SECRETS, &status) != 0) {
    // Only a missing file leads to creation; any other stat error gives -1.
    if (errno == ENOENT) return CreateSecrets(line) ? 0 : -1;
    syslog(LOG_ERR, "%s %s(%d): stat(%s) failed! error_code[%d]=[%m]", kRsyncSource, __func__, __LINE__,
           VELT_RSYNCD_SECRETS, errno);
    return -1;
  }
  if (oldName != nullptr) {
    std::string prefix = std::string(oldName) + ":";
    int replaced = VLIBFileSetLine(VELT_RSYNCD_SECRETS, prefix.c_str(), line.c_str(), OP_FIND_PREFIX);
    // 1 means the old line was replaced; 0, no line starting with "old:", falls through to
    // appending.
    if (replaced == 1) return 0;
    if (replaced < 0) {
      syslog(LOG_ERR, "%s %s(%d):can not set %s's password", kRsyncSource, __func__, __LINE__, newName);
      return -1;
    }
  }
  if (VLIBFileAddLine(VELT_RSYNCD_SECRETS, nullptr, line.c_str(), OP_ADD_AFTER) != 1) {
    syslog(LOG_ERR, "%s %s(%d):can not add %s's password", kRsyncSource, __func__, __LINE__, newName);
    return -1;
  }
  return 0;
}
