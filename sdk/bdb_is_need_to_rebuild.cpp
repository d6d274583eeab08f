/*
 * Compares time with the stored sync time: 1 differs, 0 equal, -1 unreadable.
 */
#include "bdb_internal.h"

int VELTBDbIsNeedToRebuild(VELTBDB *handle, int time) {
  int stored = 0;
  if (BDbMetaIntGet(handle, VELT_BDB_KEY_SYNC_TIME, VELT_BDB_KEY_SYNC_TIME_LENGTH, &stored) != 0) return -1;
  return stored != time ? 1 : 0;
}
