/*
 * Complete means a sync time is stored; its copy is freed.
 */
#include <cstdlib>

#include "velt/store.h"

int VELTStoreIsComplete(VELTBDB *handle) {
  void *stored = nullptr;
  int complete = VELTBDbConfSyncTimeGet(handle, &stored) == 0 ? 1 : 0;
  free(stored);
  return complete;
}
