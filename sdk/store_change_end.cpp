/*
 * Removes the changing mark and syncs; a mark already absent counts as success.
 */
#include "velt/store.h"
#include "vlib/error.h"

int VELTStoreChangeEnd(VELTBDB *handle) {
  if (VELTBDbDelete(handle, VELT_BDB_KEY_CHANGING, VELT_BDB_KEY_CHANGING_LENGTH) != 0 &&
      VLIBErrGet() != VLIB_ERR_NOT_FOUND)
    return -1;
  return VELTBDbSync(handle);
}
