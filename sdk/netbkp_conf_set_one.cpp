/*
 * Writes one backup-set record to the VELT_NETBKP_CONF file through BackupISetOne. It passes the
 * old name, the record's set_name and a callback that stores the record's fields in the set's key
 * table. After a write that returns 0, the file mode is set to 0600; a failed chmod is logged and
 * turns the result into -1.
 */
#include <sys/stat.h>
#include <syslog.h>

#include <string>
#include <utility>

#include "backup_conf_internal.h"
#include "velt/backup.h"
#include "vlib/error.h"
#include "vlib/szhash.h"

namespace {

// Its source member names this file in the chmod log line below.
constexpr BackupISetFile kFile{VELT_NETBKP_CONF, 0600, "netbkp_conf_set_one"};

// Integers are stored as decimal text, so server_type 1 becomes "1". The first failed store
// returns false, and keys stored before it stay changed in the table.
bool PutFields(const VELTNETBKPCONF &set, VLIBSZHASH **keys) {
  const std::pair<const char *, int> numbers[] = {{"last_bkp_status", set.last_bkp_status},
                                                  {"ssh", set.ssh},
                                                  {"blockbkp", set.blockbkp},
                                                  {"incrbkp", set.incrbkp},
                                                  {"server_type", set.server_type}};
  for (const auto &[key, value] : numbers)
    if (VLIBSzHashSetValue(keys, key, std::to_string(value).c_str()) < 0) return false;
  // A field left NULL keeps the set's old value.
  const std::pair<const char *, const char *> texts[] = {{"bkp_server", set.bkp_server},
                                                         {"bkp_ip", set.bkp_ip},
                                                         {"bkp_auth_user", set.bkp_auth_user},
                                                         {"server_pass", set.server_pass},
                                                         {"last_bkp_time", set.last_bkp_time},
                                                         {"bkp_module", set.bkp_module},
                                                         {"server_pass2", set.server_pass2},
                                                         {"bkp_shares", set.bkp_shares},
                                                         {"bkp_apps", set.bkp_apps}};
  for (const auto &[key, value] : texts)
    if (value != nullptr && VLIBSzHashSetValue(keys, key, value) < 0) return false;
  return true;
}

}  // namespace

int VELTNetBkpConfSetOne(const char *oldName, const VELTNETBKPCONF *set) {
  // Only a 0 from BackupISetOne leads to the chmod; any other result is returned as it is.
  int result = BackupISetOne(kFile, oldName, set == nullptr ? nullptr : set->set_name,
                             [set](VLIBSZHASH **keys) { return PutFields(*set, keys); });
  // The file holds server passwords: owner only, whatever made it.
  if (result == 0 && chmod(VELT_NETBKP_CONF, 0600) != 0) {
    // %m gives the errno text of the failed chmod.
    syslog(LOG_ERR, "%s:%d chmod %s failed: %m", kFile.source, __LINE__, VELT_NETBKP_CONF);
    result = -1;
  }
  return result;
}
