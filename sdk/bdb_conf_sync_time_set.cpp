/*
 * Stores the given time as the sync-time meta record's native int bytes.
 */
#include "bdb_internal.h"

int VELTBDbConfSyncTimeSet(VELTBDB *handle, int time) {
  return BDbMetaIntSet(handle, VELT_BDB_KEY_SYNC_TIME, VELT_BDB_KEY_SYNC_TIME_LENGTH, time);
}
