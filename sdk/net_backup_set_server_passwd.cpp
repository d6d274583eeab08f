/*
 * Adds, renames or deletes an rsync backup account and its secret. The caller's "admin" becomes
 * "root", and every argument and the auth users plan are checked before anything changes. The
 * daemon is then stopped and the config's auth users line rewritten. The secrets file line is
 * added to the config if absent, and the secret is written or deleted before the daemon is started
 * again two seconds later.
 */
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstring>

#include "rsync_internal.h"
#include "velt/rsync.h"
#include "vlib/file.h"
#include "vlib/proc.h"

namespace {

const char *RsyncName(const char *name) { return name != nullptr && std::strcmp(name, "admin") == 0 ? "root" : name; }

bool ArgumentsFit(const char *oldName, const char *newName, const char *password, int operation) {
  switch (operation) {
    case VELT_RSYNC_ADD:
      return RsyncINameIsValid(newName) && RsyncIPasswordIsValid(password);
    case VELT_RSYNC_CHANGE:
      return RsyncINameIsValid(oldName) && RsyncINameIsValid(newName) && RsyncIPasswordIsValid(password);
    case VELT_RSYNC_DELETE:
      return RsyncINameIsValid(oldName);
    default:
      return false;
  }
}

bool EnsureSecretsFileLine() {
  constexpr const char *kLine = "secrets file = /etc/rsyncd.secrets";
  char found[128];
  // Below 0 is an error; 0 means no such line, so it is added; above 0 means the line is already
  // there.
  int lookup = VLIBFileGetLine(VELT_RSYNCD_CONF, kLine, found, sizeof found, 0);
  if (lookup < 0) {
    syslog(LOG_ERR, "%s %s(%d): VLIBFileGetLine(szFile=[%s], szKey=[%s]) failed", kRsyncSource, __func__, __LINE__,
           VELT_RSYNCD_CONF, kLine);
    return false;
  }
  if (lookup == 0 && VLIBFileAddLine(VELT_RSYNCD_CONF, nullptr, kLine, OP_ADD_AFTER) != 1) {
    syslog(LOG_ERR, "%s %s(%d): VLIBFileAddLine(szFile=[%s], szLine=[%s]) failed", kRsyncSource, __func__, __LINE__,
           VELT_RSYNCD_CONF, kLine);
    return false;
  }
  return true;
}

}  // namespace

int VELTNetBackupSetServerPasswd(const char *oldName, const char *newName, const char *password, int operation) {
  // Mapped first, so "admin" is checked and written as "root".
  oldName = RsyncName(oldName);
  newName = RsyncName(newName);
  // Everything that can be refused is refused while the daemon still runs.
  if (!ArgumentsFit(oldName, newName, password, operation) || RsyncIPlanAuthUsers(oldName, newName, operation).failed) {
    syslog(LOG_ERR, "%s %s(%d) : bad parameters", kRsyncSource, __func__, __LINE__);
    return -1;
  }
  // A failed stop is only logged, and the change goes on.
  if (VELTProcExec(VELT_RSYNCD_SCRIPT, "stop") != 0)
    syslog(LOG_ERR, "%s %s(%d): failed to stop S84rsyncd.sh.", kRsyncSource, __func__, __LINE__);
  if (NetBackupSetAuthUser(oldName, newName, operation) != 0 || !EnsureSecretsFileLine()) return -1;
  bool written;
  if (operation == VELT_RSYNC_DELETE) {
    written = NetBackupDelSecret(oldName) == 0;
  } else {
    // A change passes the old name so its line is replaced; an add passes none and appends.
    written = NetBackupSetRsyncdSecrets(operation == VELT_RSYNC_CHANGE ? oldName : nullptr, newName, password) == 0;
    // Mode and owner are set after every add or change, even on an existing file; a failure is
    // only logged.
    if (chmod(VELT_RSYNCD_SECRETS, 0640) != 0 || chown(VELT_RSYNCD_SECRETS, 0, 25) != 0)
      syslog(LOG_ERR, "%s %s(%d): mode or owner of %s not set: %m", kRsyncSource, __func__, __LINE__,
             VELT_RSYNCD_SECRETS);
  }
  if (!written) return -1;
  sleep(2);
  if (VELTProcExec(VELT_RSYNCD_SCRIPT, "start") != 0)
    syslog(LOG_ERR, "%s:%d(%s): failed to start S84rsyncd.sh.", kRsyncSource, __LINE__, __func__);
  return 0;
}
