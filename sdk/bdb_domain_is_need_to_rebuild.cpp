#include "bdb_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTBDbDomainIsNeedToRebuild(VELTBDB *handle) {
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return 0;
  }
  int loaded = 0;
  int stored = BDbMetaIntGetIfStored(handle, VELT_BDB_KEY_EXPIRE_TIME, VELT_BDB_KEY_EXPIRE_TIME_LENGTH, &loaded);
  if (stored != 1) return stored == 0 ? 1 : 0;  // never loaded: load now
  // Unsigned, so that a load time in the future also counts as expired.
  unsigned age = static_cast<unsigned>(VELTClockNow()) - static_cast<unsigned>(loaded);
  return age > VELT_BDB_DOMAIN_FRESH_SECONDS ? 1 : 0;
}
