/*
 * Reads every backup set of one kind from its configuration file into a new array of records.
 */
#include "backup_conf_internal.h"
#include "velt/backup.h"
#include "vlib/error.h"

constexpr const char *kSource = "backup_conf_get_all";

int VELTBackupConfGetAll(void ***records, int kind) {
  if (records == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Any kind other than network is read as local; for example, kind 7 reads the local file.
  if (kind != BACKUP_TYPE_NETBKP) kind = BACKUP_TYPE_LOCALBKP;
  return BackupIReadSets(kind == BACKUP_TYPE_NETBKP ? VELT_NETBKP_CONF : VELT_LOCALBKP_CONF, kind, records);
}
