#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>

#include "migration_steps.h"
#include "rsyncd_files.h"
#include "velt/rsync.h"
#include "vlib/error.h"
#include "vlib/file.h"

namespace {

constexpr const char *kNoChroot = "use chroot = no";

// "use chroot = no" after the lock file line; true when the line is there
// now (or there is no lock file line to put it after).
bool ConfHasNoChroot() {
  char line[64] = {};
  int found = VLIBFileGetLine(VELT_RSYNCD_CONF, kNoChroot, line, sizeof line, 0);
  if (found > 0) return true;
  if (found < 0) return false;
  int added = VLIBFileAddLine(VELT_RSYNCD_CONF, "lock file =", kNoChroot, OP_ADD_AFTER);
  if (added < 0) {
    syslog(LOG_ERR, "%s:%d Failed to add [%s] to %s. velterr=[0x%04X]", "updater", __LINE__, kNoChroot,
           VELT_RSYNCD_CONF, VLIBErrGet());
    return false;
  }
  return true;
}

}  // namespace

void UpdateRsyncdConf(void) {
  if (ConfHasNoChroot() && chmod(VELT_RSYNCD_CONF, 0644) != 0)
    syslog(LOG_ERR, "%s:%d Failed to chmod %s. errno=%d/%m", "updater", __LINE__, VELT_RSYNCD_CONF, errno);
  if (chmod(VELT_RSYNCD_SECRETS, kRsyncdSecretsMode) != 0 ||
      chown(VELT_RSYNCD_SECRETS, kRsyncdSecretsOwner, kRsyncdSecretsGroup) != 0)
    syslog(LOG_ERR, "%s:%d Failed to set the owner and mode of %s. errno=%d/%m", "updater", __LINE__,
           VELT_RSYNCD_SECRETS, errno);
}
