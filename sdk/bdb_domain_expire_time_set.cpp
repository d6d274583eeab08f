/*
 * Stamps the domain expire-time meta record with the current clock as an int.
 */
#include "bdb_internal.h"

int VELTBDbDomainExpireTimeSet(VELTBDB *handle) {
  return BDbMetaIntSet(handle, VELT_BDB_KEY_EXPIRE_TIME, VELT_BDB_KEY_EXPIRE_TIME_LENGTH,
                       static_cast<int>(VELTClockNow()));
}
