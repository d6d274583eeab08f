// Stand-ins until the build-gated migration steps are built. Each says so;
// the one step that can stop the update fails.
#include <syslog.h>

#include "migration_steps.h"

#define UPDT_NOT_BUILT_YET() syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__)

int UpdateFTPPassivePortRange(void) {
  UPDT_NOT_BUILT_YET();
  return -1;
}

void UpdateRsyncdConf(void) { UPDT_NOT_BUILT_YET(); }
void CheckAndUpdateRsyncdSecrets(void) { UPDT_NOT_BUILT_YET(); }
void CheckAndUpdateSmmspGroup(void) { UPDT_NOT_BUILT_YET(); }
void ConvertUSBBackupToLocalBackup(void) { UPDT_NOT_BUILT_YET(); }
void ConvertNetBackupConfig(void) { UPDT_NOT_BUILT_YET(); }
void UpdateCodepageKey(const char *key) { UPDT_NOT_BUILT_YET(); }

int UpdatePgsqlDatabases(void) {
  UPDT_NOT_BUILT_YET();
  return -1;
}
