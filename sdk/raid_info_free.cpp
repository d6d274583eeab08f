/*
 * Frees an info record together with its disk list; a null record is ignored.
 */
#include <cstdlib>

#include "velt/raid.h"

void VELTRaidInfoFree(VELTRAIDINFO *info) {
  if (info == nullptr) return;
  VELTRaidDiskListFree(info->disks);
  std::free(info);
}
