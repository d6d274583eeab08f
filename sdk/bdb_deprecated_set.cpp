/*
 * Stores the deprecated flag as an int meta record.
 */
#include "bdb_internal.h"

int VELTBDbDeprecatedSet(VELTBDB *handle, int value) {
  return BDbMetaIntSet(handle, VELT_BDB_KEY_DEPRECATED, VELT_BDB_KEY_DEPRECATED_LENGTH, value);
}
