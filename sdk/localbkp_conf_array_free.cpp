/*
 * Frees count backup sets and then the array that holds them.
 */
#include <cstdlib>

#include "velt/backup.h"

void LocalBkpConfArrayFree(VELTLOCALBKPCONF **sets, int count) {
  if (sets == nullptr || count <= 0) return;
  for (int i = 0; i < count; ++i) VELTLocalBkpConfFree(sets[i]);
  std::free(sets);
}
