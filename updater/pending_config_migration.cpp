// Stand-in until the configuration migration is built: an update whose
// configuration was not migrated is not reported as done.
#include <syslog.h>

#include "config_migration.h"

int UPDTUpdateConfig(void) {
  syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
  return -1;
}
