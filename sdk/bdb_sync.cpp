#include "bdb_internal.h"
#include "vlib/error.h"

int VELTBDbSync(VELTBDB *handle) {
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  if (handle->db->sync(handle->db, 0) != 0) {
    BDbReportFailure(BDbOperation::Put, __FILE_NAME__, __LINE__);
    return -1;
  }
  return 0;
}
