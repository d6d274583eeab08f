/*
 * Writes one local backup set into the backup settings file through BackupISetOne. That call gets
 * the old and new set names and a callback that fills the key hash. PutFields stores dest_type as
 * its name, incrbkp as decimal text and the six texts as they stand.
 */
#include <string>
#include <iterator>
#include <utility>

#include "backup_conf_internal.h"
#include "velt/backup.h"
#include "vlib/error.h"
#include "vlib/szhash.h"

namespace {

constexpr BackupISetFile kFile{VELT_LOCALBKP_CONF, 0644, "localbkp_conf_set_one"};

bool PutFields(const VELTLOCALBKPCONF &set, VLIBSZHASH **keys) {
  // A dest_type outside the table is written as an empty text; any failed set makes PutFields
  // return false.
  bool known = set.dest_type >= 0 && set.dest_type < static_cast<int>(std::size(kBackupDestTypes));
  if (VLIBSzHashSetValue(keys, "dest_type", known ? kBackupDestTypes[set.dest_type] : "") < 0 ||
      VLIBSzHashSetValue(keys, "incrbkp", std::to_string(set.incrbkp).c_str()) < 0)
    return false;
  // A field left NULL is written empty.
  const std::pair<const char *, const char *> texts[] = {
      {"dest_id", set.dest_id},   {"dest_share", set.dest_share},       {"bkp_shares", set.bkp_shares},
      {"bkp_apps", set.bkp_apps}, {"last_bkp_time", set.last_bkp_time}, {"last_bkp_result", set.last_bkp_result}};
  for (const auto &[key, value] : texts)
    if (VLIBSzHashSetValue(keys, key, value == nullptr ? "" : value) < 0) return false;
  return true;
}

}  // namespace

int VELTLocalBkpConfSetOne(const char *oldName, const VELTLOCALBKPCONF *set) {
  return BackupISetOne(kFile, oldName, set == nullptr ? nullptr : set->set_name,
                       [set](VLIBSZHASH **keys) { return PutFields(*set, keys); });
}
