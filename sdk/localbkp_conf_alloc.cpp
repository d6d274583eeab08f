/*
 * Builds a heap-allocated local backup set from its name and a hash of its stored keys. The
 * dest_type text is mapped to its index in kBackupDestTypes, and each text field is copied. On bad
 * parameters or any failed allocation it sets a VLIB error and returns null, freeing whatever was
 * already copied.
 */
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <iterator>

#include "backup_conf_internal.h"
#include "velt/backup.h"
#include "vlib/error.h"
#include "vlib/szhash.h"

constexpr const char *kSource = "localbkp_conf_alloc";

namespace {

// An absent dest_type and an unknown one both give BACKUP_DEST_UNKNOWN; otherwise the index of the
// matching name is the type number.
int DestType(const VLIBSZHASH *keys) {
  const char *text = SzVLIBSzHashGetValue(keys, "dest_type");
  if (text == nullptr) return BACKUP_DEST_UNKNOWN;
  for (int type = 0; type < static_cast<int>(std::size(kBackupDestTypes)); ++type)
    if (std::strcmp(text, kBackupDestTypes[type]) == 0) return type;
  return BACKUP_DEST_UNKNOWN;
}

}  // namespace

VELTLOCALBKPCONF *VELTLocalBkpConfAlloc(const char *name, const VLIBSZHASH *keys) {
  if (name == nullptr || name[0] == '\0' || keys == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  auto *set = static_cast<VELTLOCALBKPCONF *>(std::calloc(1, sizeof(VELTLOCALBKPCONF)));
  if (set == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  set->dest_type = DestType(keys);
  set->incrbkp = BackupIIntValue(keys, "incrbkp", 0);
  set->set_name = strdup(name);
  set->dest_id = BackupIStrCopy(keys, "dest_id");
  set->dest_share = BackupIStrCopy(keys, "dest_share");
  set->bkp_shares = BackupIStrCopy(keys, "bkp_shares");
  set->bkp_apps = BackupIStrCopy(keys, "bkp_apps");
  set->last_bkp_time = BackupIStrCopy(keys, "last_bkp_time");
  set->last_bkp_result = BackupIStrCopy(keys, "last_bkp_result");
  // All seven copies are made before any is checked, so VELTLocalBkpConfFree gets every field
  // either copied or null.
  for (char *text : {set->set_name, set->dest_id, set->dest_share, set->bkp_shares, set->bkp_apps, set->last_bkp_time,
                     set->last_bkp_result}) {
    if (text == nullptr) {
      VELTLocalBkpConfFree(set);
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
      return nullptr;
    }
  }
  return set;
}
