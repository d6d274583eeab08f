// The build-gated migration steps: one flag per step, set from the running
// build number by the analysis when the update runs from the installed
// system, all clear otherwise.
#pragma once

// Bits of UpdateFlags::photoTables.
inline constexpr int kPhotoTablesPhoto = 0x1;
inline constexpr int kPhotoTablesVideo = 0x2;

struct UpdateFlags {
  int removeAtalkScript;        // "/usr/velt/etc/rc.atalk"
  int removePapdConf;           // "/usr/velt/etc/papd.conf"
  int ftpAccounts;              // the "ftp" group and users
  int removeProfile;            // "/etc/profile"
  int removeJumboFrameScript;   // "/usr/velt/etc/rc.d/S78JumboFrame.sh"
  int lowerMtuValue;            // "MTUValue" 4074 and 9000 to 4000 and 8000
  int ftpPassivePortRange;      // UpdateFTPPassivePortRange
  int photoTables;              // kPhotoTablesPhoto | kPhotoTablesVideo
  int dropMediaServerDatabase;  // dropdb mediaserver
  int dumpDatabases;            // pg_dump of four databases
  int rsyncdConf;               // UpdateRsyncdConf
  int moveMtuValueToEth0;       // "MTUValue" to "eth0_mtu"
  int rsyncdSecrets;            // CheckAndUpdateRsyncdSecrets
  int smmspGroup;               // CheckAndUpdateSmmspGroup
  int usbBackupToLocalBackup;   // ConvertUSBBackupToLocalBackup
  int eaDirPermissions;         // "@eaDir" folders of the photo share
  int passwdHomes;              // user homes in "/etc/passwd"
  int veltUserConf;             // "/etc/veltuser.conf"
  int mailServiceAccounts;      // postfix, maildrop and dovecot
  int netBackupConfig;          // ConvertNetBackupConfig
  int codepageKeys;             // the code-page keys
  int copyEth0MtuToBond0;       // "eth0_mtu" to "bond0_mtu"
  int ftpWriteOnlyFlag;         // ConvertFTPWriteOnlyFlag
  int bondModeAlbToActiveBackup;
  int autoBlockFtpBlockedIps;  // AutoBlockConvertFTPBlockIP
  int squeezeCenterMessages;   // SqueezeCenter message files
  int removeEventTestKey;      // key "eventtest"
};

extern UpdateFlags gUpdateFlags;

// Sets every flag from the running build number ("buildnumber" of
// "/etc.defaults/VERSION"); the "bond0_mtu" flag also asks the interfaces
// and "/etc/veltinfo.conf". Called by the analysis outside the ramdisk only.
void UPDTInitUpdateFlags(int build);
