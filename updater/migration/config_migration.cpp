/*
 * Runs the configuration migration steps chosen by gUpdateFlags, in a fixed order; each step runs
 * whatever the earlier ones did. Only some failures turn the result to -1: the removals passed to
 * fail, the FTP accounts and saving the old configuration. The rest are logged or ignored. The MTU
 * steps read and rewrite keys of /etc/veltinfo.conf one after another, so their order decides what
 * each one sees.
 */
#include "config_migration.h"

#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "config_steps.h"
#include "eth0_mtu.h"
#include "update_flags.h"
#include "updater_state.h"
#include "velt/net.h"
#include "vlib/error.h"
#include "vlib/file.h"

namespace {

constexpr const char *kVeltInfo = "/etc/veltinfo.conf";
constexpr const char *kStep = "UPDTUpdateConfig";

// A file of the old build that must go; one already gone counts as removed.
bool Remove(const char *path, const char *failure) {
  // errno is looked at only when unlink failed; ENOENT means the file was already gone.
  if (unlink(path) == 0 || errno == ENOENT) return true;
  // failure is a format taking program, line, step, path, errno and its text in that order. Both
  // format strings below keep those six conversions.
  syslog(LOG_ERR, failure, "updater", __LINE__, kStep, path, errno, std::strerror(errno));
  return false;
}
constexpr const char *kUpdateFailure = "%s:%d(%s) Failed to update [%s], errno=(%d)[%s]";
constexpr const char *kRemoveFailure = "%s:%d(%s) Failed to remove %s, errno=(%d)[%s]";

void LowerMtuValue() {
  char mtu[32] = {};
  if (VLIBFileGetKeyValue(kVeltInfo, "MTUValue", mtu, sizeof mtu, 0) <= 0) return;
  // Only 4074 becomes 4000 and 9000 becomes 8000; any other value stays.
  const char *lowered = std::strcmp(mtu, "4074") == 0 ? "4000" : std::strcmp(mtu, "9000") == 0 ? "8000" : nullptr;
  if (lowered != nullptr && VLIBFileSetKeyValue(kVeltInfo, "MTUValue", lowered, VLIB_QUOTED_KEY_VALUE_FORMAT) < 0)
    syslog(LOG_ERR, "%s(%d) Failed to update MTUValue in /etc/veltinfo.conf.", "updater", __LINE__);
}

void MoveMtuValueToEth0() {
  char mtu[32] = {};
  if (VLIBFileGetKeyValue(kVeltInfo, "MTUValue", mtu, sizeof mtu, 0) > 0 && mtu[0] != '\0' &&
      VLIBFileSetKeyValue(kVeltInfo, "eth0_mtu", mtu, VLIB_QUOTED_KEY_VALUE_FORMAT) < 0)
    syslog(LOG_ERR, "%s(%d) Failed to update MTUValue in /etc/veltinfo.conf.", "updater", __LINE__);
  // The key goes even when it was empty or eth0_mtu could not be written.
  VLIBFileRemoveKey(kVeltInfo, "MTUValue");
}

// The bond takes eth0's MTU: the one the appliance keeps, not the one set
// for the time of the flashing.
void CopyEth0MtuToBond0() {
  char mtu[32] = {};
  const char *kept = UPDTKeptEth0Mtu();
  // mtu was zeroed and strncpy fills at most 31 bytes, so a longer text is cut and still ends.
  if (kept != nullptr)
    std::strncpy(mtu, kept, sizeof mtu - 1);
  else if (VLIBFileGetKeyValue(kVeltInfo, "eth0_mtu", mtu, sizeof mtu, 0) <= 0)
    return;
  if (mtu[0] != '\0' && VLIBFileSetKeyValue(kVeltInfo, "bond0_mtu", mtu, VLIB_QUOTED_KEY_VALUE_FORMAT) < 0)
    syslog(LOG_ERR, "%s:%d Failed to update [%s] in /etc/veltinfo.conf.", "updater", __LINE__, "bond0_mtu");
}

void BondModeAlbToActiveBackup() {
  VELTLINKAGGR bond{};
  // Only a bond in balance-alb mode changes; a failed read leaves the bond alone.
  if (VELTNetLinkAggrGet("bond0", &bond) < 0 || bond.mode != VELT_BOND_BALANCE_ALB) return;
  bond.mode = VELT_BOND_ACTIVE_BACKUP;
  if (VELTNetLinkAggrSet(&bond) < 0) syslog(LOG_ERR, "%s (%d) Failed to remove ALB", "updater", __LINE__);
}

}  // namespace

int UPDTUpdateConfig(void) {
  const UpdateFlags &flags = gUpdateFlags;
  int result = 0;
  // fail only records -1, so every later step still runs.
  auto fail = [&result] { result = -1; };
  if (flags.removeAtalkScript && !Remove("/usr/velt/etc/rc.atalk", kUpdateFailure)) fail();
  if (flags.removePapdConf && !Remove("/usr/velt/etc/papd.conf", kUpdateFailure)) fail();
  if (flags.ftpAccounts && UPDTAddFtpAccounts() < 0) fail();
  if (flags.removeProfile && !Remove("/etc/profile", kRemoveFailure)) fail();
  if (flags.removeJumboFrameScript && !Remove("/usr/velt/etc/rc.d/S78JumboFrame.sh", kRemoveFailure)) fail();
  if (!Remove("/usr/velt/etc/manutil.conf", kUpdateFailure)) fail();
  if (gSaveOldConfig && UPDTSaveOldConfig() < 0) fail();
  // The result of removing php.ini is not counted, unlike the removals above.
  Remove("/usr/velt/etc/php.ini", kRemoveFailure);
  UPDTCleanCrontab();
  // Lowering runs before the move: with both flags set, an MTUValue of 9000 becomes 8000, and 8000
  // is what lands in eth0_mtu.
  if (flags.lowerMtuValue) LowerMtuValue();
  if (flags.moveMtuValueToEth0) MoveMtuValueToEth0();
  if (flags.passwdHomes) UPDTRewritePasswdHomes();
  if (flags.veltUserConf) UPDTWriteVeltUserConf();
  if (flags.mailServiceAccounts) UPDTAddMailServiceAccounts();
  if (flags.copyEth0MtuToBond0) CopyEth0MtuToBond0();
  if (flags.ftpWriteOnlyFlag && ConvertFTPWriteOnlyFlag() < 0)
    syslog(LOG_ERR, "%s (%d) Failed to convert FTP write only flag", "updater", __LINE__);
  if (flags.bondModeAlbToActiveBackup) BondModeAlbToActiveBackup();
  if (flags.autoBlockFtpBlockedIps && AutoBlockConvertFTPBlockIP() < 0)
    syslog(LOG_ERR, "%s:%d AutoBlockConvertFTPBlockIP() failed!!", "updater", __LINE__);
  if (flags.squeezeCenterMessages) UPDTLinkSqueezeCenterMessages();
  // Only logged; the result stays as it was.
  if (flags.removeEventTestKey && VLIBFileRemoveKey(kVeltInfo, "eventtest") < 1)
    syslog(LOG_ERR, "%s:%d Fail to remove key [eventtest] from %s, velterr=[0x%04X]", "updater", __LINE__, kVeltInfo,
           VLIBErrGet());
  return result;
}
