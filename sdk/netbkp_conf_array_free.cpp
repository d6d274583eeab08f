/*
 * Frees each record of an array of backup-set records, then the array itself. A null array, or a
 * count at or below 0, frees nothing, not even the array.
 */
#include <cstdlib>

#include "velt/backup.h"

void NetBkpConfArrayFree(VELTNETBKPCONF **sets, int count) {
  if (sets == nullptr || count <= 0) return;
  for (int i = 0; i < count; ++i) VELTNetBkpConfFree(sets[i]);
  std::free(sets);
}
