/*
 * Fetches the domain expire-time meta record into a new buffer, NULL on failure.
 */
#include "bdb_internal.h"

int VELTBDbDomainExpireTimeGet(VELTBDB *handle, void **buffer) {
  return BDbMetaGetNew(handle, VELT_BDB_KEY_EXPIRE_TIME, VELT_BDB_KEY_EXPIRE_TIME_LENGTH, buffer);
}
