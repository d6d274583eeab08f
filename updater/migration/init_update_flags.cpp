/*
 * Sets each gUpdateFlags member from the build number passed in, so that a migration step runs
 * only when coming from a build old enough to need it. The thresholds mix < and <=, so each bound
 * stands as written.
 */
#include <cstring>

#include "update_flags.h"
#include "velt/net.h"
#include "vlib/file.h"

namespace {

// "bond0_mtu" is copied only on an appliance whose one addressed interface
// is the bond "bond0" and which has no MTU stored for it yet.
bool Bond0MtuIsMissing() {
  VELTIFINFO interfaces[8] = {};
  // Exactly one interface other than the bond slaves must be reported, and it must be bond0. More
  // or fewer interfaces, or an error, give false.
  if (VELTNetGetInterfaceInfo(interfaces, 8, VELT_IF_TYPE_NO_BOND_SLAVE) != 1) return false;
  if (std::strcmp(interfaces[0].name, "bond0") != 0) return false;
  char mtu[16] = {};
  return VLIBFileGetKeyValue("/etc/veltinfo.conf", "bond0_mtu", mtu, sizeof mtu, 0) <= 0 || mtu[0] == '\0';
}

}  // namespace

void UPDTInitUpdateFlags(int build) {
  UpdateFlags &flags = gUpdateFlags;
  flags.removeAtalkScript = build <= 107;
  flags.removePapdConf = build <= 210;
  flags.ftpAccounts = build <= 229;
  flags.removeProfile = build <= 250;
  flags.removeJumboFrameScript = build <= 251;
  flags.lowerMtuValue = build <= 308;
  flags.ftpPassivePortRange = build < 660;
  flags.photoTables =
      (build >= 401 && build <= 424 ? kPhotoTablesPhoto : 0) | (build >= 401 && build <= 481 ? kPhotoTablesVideo : 0);
  flags.dropMediaServerDatabase = build < 868;
  flags.dumpDatabases = build <= 882;
  flags.rsyncdConf = build < 484;
  flags.moveMtuValueToEth0 = build < 548;
  flags.rsyncdSecrets = build <= 552;
  flags.smmspGroup = build < 556;
  flags.usbBackupToLocalBackup = build <= 681;
  flags.eaDirPermissions = build <= 702;
  flags.passwdHomes = build <= 770;
  flags.veltUserConf = build <= 770;
  flags.mailServiceAccounts = build < 776;
  flags.netBackupConfig = build <= 770;
  flags.codepageKeys = build < 808;
  // The interface check runs only for builds up to 865, because && skips it otherwise.
  flags.copyEth0MtuToBond0 = build <= 865 && Bond0MtuIsMissing();
  flags.ftpWriteOnlyFlag = build < 868;
  flags.bondModeAlbToActiveBackup = build <= 886;
  flags.autoBlockFtpBlockedIps = build <= 886;
  flags.squeezeCenterMessages = build < 888;
  flags.removeEventTestKey = build <= 902;
}
