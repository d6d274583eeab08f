/*
 * Deletes the sync time, clearing completeness; an absent one still returns 0.
 */
#include "velt/store.h"
#include "vlib/error.h"

int VELTStoreMarkIncomplete(VELTBDB *handle) {
  if (VELTBDbDelete(handle, VELT_BDB_KEY_SYNC_TIME, VELT_BDB_KEY_SYNC_TIME_LENGTH) == 0) return 0;
  return VLIBErrGet() == VLIB_ERR_NOT_FOUND ? 0 : -1;
}
