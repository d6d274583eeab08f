#include <cstdlib>

#include "bdb_internal.h"
#include "vlib/error.h"

int VELTBDbClose(VELTBDB *handle) {
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  int closed = handle->db->close(handle->db);
  free(handle);
  if (closed == 0) return 0;
  // Records not yet written out may be lost: the caller must know.
  BDbReportFailure(BDbOperation::Close, __FILE_NAME__, __LINE__);
  return -1;
}
