/*
 * Releases a backup-set record: each of its ten strings, then the record. A null record is
 * ignored, and null string fields are harmless because free accepts null.
 */
#include <cstdlib>
#include <initializer_list>

#include "velt/backup.h"

void VELTNetBkpConfFree(VELTNETBKPCONF *set) {
  if (set == nullptr) return;
  for (char *text : {set->set_name, set->bkp_server, set->bkp_ip, set->bkp_auth_user, set->server_pass,
                     set->last_bkp_time, set->bkp_module, set->server_pass2, set->bkp_shares, set->bkp_apps})
    std::free(text);
  std::free(set);
}
