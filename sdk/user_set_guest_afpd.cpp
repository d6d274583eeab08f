/*
 * Makes the AFP server's guest login module match whether the guest account has a password. The
 * config is copied to a temporary file, the module name is swapped in the copy, and the copy is
 * renamed over the original. A config without a "-uamlist" line is left as it is.
 */
#include <syslog.h>
#include <unistd.h>

#include <cstdio>

#include "user_set_steps.h"
#include "velt/account.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/proc.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

int SwitchGuestModule(bool guestHasPassword) {
  if (access(VELT_AFPD_CONF, F_OK) != 0) {
    syslog(LOG_ERR, "%s:%d %s not found!", kSource, __LINE__, VELT_AFPD_CONF);
    VLIBErrSet(VLIB_ERR_FILE_NOT_FOUND, kSource, __LINE__);
    return -1;
  }
  if (VELTProcExec("/bin/cp", "-Rf", VELT_AFPD_CONF, VELT_AFPD_CONF_TMP) < 0) {
    syslog(LOG_ERR, "%s:%d /bin/cp -Rf %s %s failed!", kSource, __LINE__, VELT_AFPD_CONF, VELT_AFPD_CONF_TMP);
    return -1;
  }
  char line[512];
  // No "-uamlist" line found, or a failed lookup, means there is nothing to switch: the copy goes
  // and the call succeeds.
  if (VLIBFileGetLine(VELT_AFPD_CONF_TMP, "-uamlist", line, sizeof line, 0) <= 0) {
    unlink(VELT_AFPD_CONF_TMP);
    return 0;
  }
  // With a password the guest module is replaced by the no-guest one; without one it is put back.
  int replaced = guestHasPassword ? VLIBFileReplaceSubStr(VELT_AFPD_CONF_TMP, "uams_guest.so", "uams_noguest.so")
                                  : VLIBFileReplaceSubStr(VELT_AFPD_CONF_TMP, "uams_noguest.so", "uams_guest.so");
  if (replaced < 0 || rename(VELT_AFPD_CONF_TMP, VELT_AFPD_CONF) != 0) {
    unlink(VELT_AFPD_CONF_TMP);
    VLIBErrSet(VLIB_ERR_RENAME, kSource, __LINE__);
    return -1;
  }
  return 0;
}

}  // namespace

int SDKISetGuestAfpd(const VELTUSER *guest) {
  // A null or empty password counts as none.
  bool hasPassword = guest->szPasswd != nullptr && guest->szPasswd[0] != '\0';
  if (SwitchGuestModule(hasPassword) == 0) return 0;
  syslog(LOG_ERR, "%s:%d SDKISetGuestAfpd failed. velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
  return -1;
}
