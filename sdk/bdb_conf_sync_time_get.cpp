/*
 * Fetches the sync-time meta record into a new buffer, NULL on failure.
 */
#include "bdb_internal.h"

int VELTBDbConfSyncTimeGet(VELTBDB *handle, void **buffer) {
  return BDbMetaGetNew(handle, VELT_BDB_KEY_SYNC_TIME, VELT_BDB_KEY_SYNC_TIME_LENGTH, buffer);
}
