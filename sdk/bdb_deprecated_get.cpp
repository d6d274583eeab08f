/*
 * Returns the stored deprecated flag, or -1 when it is absent or unreadable.
 */
#include "bdb_internal.h"

int VELTBDbDeprecatedGet(VELTBDB *handle) {
  int value = 0;
  if (BDbMetaIntGet(handle, VELT_BDB_KEY_DEPRECATED, VELT_BDB_KEY_DEPRECATED_LENGTH, &value) != 0) return -1;
  return value;
}
