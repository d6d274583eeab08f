/*
 * Stores the changing mark and syncs; an already-marked store returns 0 untouched.
 */
#include "velt/store.h"

int VELTStoreChangeBegin(VELTBDB *handle) {
  int changing = 1;
  if (VELTStoreIsChanging(handle) == 1) return 0;
  if (VELTBDbSet(handle, VELT_BDB_KEY_CHANGING, VELT_BDB_KEY_CHANGING_LENGTH, &changing, sizeof changing) != 0)
    return -1;
  return VELTBDbSync(handle);
}
