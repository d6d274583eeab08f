/*
 * Sets the cursor type that later reads use, refusing any value outside the CURSOR-to-PREV range.
 */
#include "velt/bdb.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTBDbCursorSetType(VELTBDB *handle, int type) {
  if (handle == nullptr || type < VELT_BDB_CURSOR || type > VELT_BDB_PREV) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  handle->cursorType = type;
  return 0;
}
