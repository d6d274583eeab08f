/*
 * Builds a heap backup-set record from a key table: five integers and ten strings. The name is
 * duplicated from name and the other strings are copied from keys. If any string is null
 * afterwards, the partly filled record is released with VELTNetBkpConfFree, and null is returned
 * with an out-of-memory code. A returned record is the caller's to free with VELTNetBkpConfFree.
 */
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "backup_conf_internal.h"
#include "velt/backup.h"
#include "vlib/error.h"

constexpr const char *kSource = "netbkp_conf_alloc";

VELTNETBKPCONF *VELTNetBkpConfAlloc(const char *name, const VLIBSZHASH *keys) {
  if (name == nullptr || name[0] == '\0' || keys == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  // calloc leaves every pointer null, so VELTNetBkpConfFree can release a record that fails
  // partway.
  auto *set = static_cast<VELTNETBKPCONF *>(std::calloc(1, sizeof(VELTNETBKPCONF)));
  if (set == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  set->last_bkp_status = BackupIIntValue(keys, "last_bkp_status", -1);
  set->ssh = BackupIIntValue(keys, "ssh", 0);
  set->blockbkp = BackupIIntValue(keys, "blockbkp", 0);
  set->incrbkp = BackupIIntValue(keys, "incrbkp", 0);
  set->server_type = BackupIIntValue(keys, "server_type", 1);
  set->set_name = strdup(name);
  set->bkp_server = BackupIStrCopy(keys, "bkp_server");
  set->bkp_ip = BackupIStrCopy(keys, "bkp_ip");
  set->bkp_auth_user = BackupIStrCopy(keys, "bkp_auth_user");
  set->server_pass = BackupIStrCopy(keys, "server_pass");
  set->last_bkp_time = BackupIStrCopy(keys, "last_bkp_time");
  set->bkp_module = BackupIStrCopy(keys, "bkp_module");
  set->server_pass2 = BackupIStrCopy(keys, "server_pass2");
  set->bkp_shares = BackupIStrCopy(keys, "bkp_shares");
  set->bkp_apps = BackupIStrCopy(keys, "bkp_apps");
  // The null check runs once after all the copies, so an early failure still lets the later copies
  // run before the cleanup frees them.
  for (char *text : {set->set_name, set->bkp_server, set->bkp_ip, set->bkp_auth_user, set->server_pass,
                     set->last_bkp_time, set->bkp_module, set->server_pass2, set->bkp_shares, set->bkp_apps}) {
    if (text == nullptr) {
      VELTNetBkpConfFree(set);
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
      return nullptr;
    }
  }
  return set;
}
