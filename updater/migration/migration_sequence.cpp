/*
 * Runs the build-gated migration steps in a fixed order, each only when its gUpdateFlags field is
 * set. In the pre-flash half, only the FTP port range step can end the update with an error, and
 * the other steps' results are ignored. The database half starts PostgreSQL before the database
 * steps. If the start fails, it logs and still runs them.
 */
#include "migration_sequence.h"

#include <syslog.h>

#include <cstdlib>

#include "migration_steps.h"
#include "update_flags.h"
#include "upgrade_result.h"
#include "vlib/file.h"
#include "vlib/proc.h"

int UPDTRunPreFlashMigration(void) {
  // Checked first, so when it fails no other pre-flash step runs.
  if (gUpdateFlags.ftpPassivePortRange && UpdateFTPPassivePortRange() < 0) return UPGRADE_ERR_FTP_PORT_RANGE;
  if (gUpdateFlags.rsyncdConf) UpdateRsyncdConf();
  if (gUpdateFlags.rsyncdSecrets) CheckAndUpdateRsyncdSecrets();
  if (gUpdateFlags.smmspGroup) CheckAndUpdateSmmspGroup();
  if (gUpdateFlags.usbBackupToLocalBackup) ConvertUSBBackupToLocalBackup();
  if (gUpdateFlags.netBackupConfig) ConvertNetBackupConfig();
  if (gUpdateFlags.codepageKeys) {
    UpdateCodepageKey("codepage");
    UpdateCodepageKey("codepage_mediaservice");
    VLIBFileRemoveKey("/etc/veltinfo.conf", "codepage_apple");
  }
  return UPGRADE_SUCCESS;
}

void UPDTRunDatabaseMigration(void) {
  if (gUpdateFlags.eaDirPermissions)
    std::system("/usr/bin/find /var/services/photo/ -type d -name @eaDir -exec /bin/chmod -R 777 \"{}\" \\;");
  if (gUpdateFlags.photoTables > 0 || gUpdateFlags.dropMediaServerDatabase || gUpdateFlags.dumpDatabases) {
    if (VELTProcExec("/usr/velt/etc/rc.d/S20pgsql.sh", "start") < 0)
      syslog(LOG_ERR, "%s: %d: failed to start postgre database.", "updater", __LINE__);
    UpdatePgsqlDatabases();
  }
}
