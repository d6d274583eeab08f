/*
 * Frees a backup set's seven text fields and the set itself; a null set is ignored.
 */
#include <cstdlib>
#include <initializer_list>

#include "velt/backup.h"

void VELTLocalBkpConfFree(VELTLOCALBKPCONF *set) {
  if (set == nullptr) return;
  for (char *text : {set->set_name, set->dest_id, set->dest_share, set->bkp_shares, set->bkp_apps, set->last_bkp_time,
                     set->last_bkp_result})
    std::free(text);
  std::free(set);
}
