/*
 * Flushes the handle's store to its file: 0, or -1 with a code set.
 */
#include "bdb_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTBDbSync(VELTBDB *handle) {
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (handle->db->sync(handle->db, 0) != 0) {
    // The operations enum has no sync entry, so this failure reports as Put.
    BDbReportFailure(BDbOperation::Put, kSource, __LINE__);
    return -1;
  }
  return 0;
}
