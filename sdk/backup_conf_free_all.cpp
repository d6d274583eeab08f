/*
 * Frees an array of backup-set records by dispatching on kind to the network or local array free;
 * any other kind is only logged, and the records stay allocated.
 */
#include <syslog.h>

#include "velt/backup.h"

constexpr const char *kSource = "backup_conf_free_all";

void VELTBackupConfFreeAll(void **records, int count, int kind) {
  if (kind == BACKUP_TYPE_NETBKP) {
    NetBkpConfArrayFree(reinterpret_cast<VELTNETBKPCONF **>(records), count);
  } else if (kind == BACKUP_TYPE_LOCALBKP) {
    LocalBkpConfArrayFree(reinterpret_cast<VELTLOCALBKPCONF **>(records), count);
  } else {
    syslog(LOG_ERR, "%s:%d Failed to free backup conf struct due to bad backup type [%d]!", kSource, __LINE__, kind);
  }
}
