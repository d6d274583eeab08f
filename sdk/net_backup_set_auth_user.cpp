/*
 * Updates the auth users line of the rsync daemon config for one add, change or delete. The names
 * the operation needs are checked first, and an unknown operation is refused. RsyncIPlanAuthUsers
 * then gives the new line and says whether to append it or replace the existing one; no line means
 * nothing changes.
 */
#include <syslog.h>

#include "rsync_internal.h"
#include "velt/rsync.h"
#include "vlib/file.h"

int NetBackupSetAuthUser(const char *oldName, const char *newName, int operation) {
  bool needsOld = operation == VELT_RSYNC_CHANGE || operation == VELT_RSYNC_DELETE;
  bool needsNew = operation == VELT_RSYNC_ADD || operation == VELT_RSYNC_CHANGE;
  if ((needsOld && !RsyncINameIsValid(oldName)) || (needsNew && !RsyncINameIsValid(newName)) ||
      (!needsOld && !needsNew)) {
    syslog(LOG_ERR, "%s %s(%d) : bad parameters", kRsyncSource, __func__, __LINE__);
    return -1;
  }
  RsyncIAuthUsersPlan plan = RsyncIPlanAuthUsers(oldName, newName, operation);
  // A failed plan gives -1 with no log here; with no line, nothing is written and 0 is returned.
  if (plan.failed) return -1;
  if (!plan.line) return 0;
  if (plan.appendLine) {
    if (VLIBFileAddLine(VELT_RSYNCD_CONF, nullptr, plan.line->c_str(), OP_ADD_AFTER) != 1) {
      syslog(LOG_ERR, "%s %s(%d): VLIBFileAddLine(szStrFile=[%s], szLine=[%s]) failed", kRsyncSource, __func__,
             __LINE__, VELT_RSYNCD_CONF, plan.line->c_str());
      return -1;
    }
    return 0;
  }
  // The line is replaced by the rule that found it, so an indented line is
  // the one rewritten.
  if (VLIBFileSetLine(VELT_RSYNCD_CONF, kAuthUsersKey, plan.line->c_str(), 0) != 1) {
    syslog(LOG_ERR, "%s %s(%d): VLIBFileSetLine(szFile=[%s], szKey=[auth users]) failed", kRsyncSource, __func__,
           __LINE__, VELT_RSYNCD_CONF);
    return -1;
  }
  return 0;
}
