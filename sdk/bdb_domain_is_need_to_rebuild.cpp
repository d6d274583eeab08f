#include "bdb_internal.h"
#include "vlib/error.h"

int VELTBDbDomainIsNeedToRebuild(VELTBDB *handle) {
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return 0;
  }
  int loaded = 0;
  if (BDbMetaIntGet(handle, VELT_BDB_KEY_EXPIRE_TIME, VELT_BDB_KEY_EXPIRE_TIME_LENGTH, &loaded) != 0)
    return VLIBErrGet() == VLIB_ERR_NOT_FOUND ? 1 : 0;
  // Unsigned, so that a load time in the future also counts as expired.
  unsigned age = static_cast<unsigned>(VELTClockNow()) - static_cast<unsigned>(loaded);
  return age > VELT_BDB_DOMAIN_FRESH_SECONDS ? 1 : 0;
}
