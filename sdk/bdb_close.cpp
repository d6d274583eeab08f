#include <cstdlib>

#include "bdb_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTBDbClose(VELTBDB *handle) {
  if (handle == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int closed = handle->db->close(handle->db);
  free(handle);
  if (closed == 0) return 0;
  // Records not yet written out may be lost: the caller must know.
  BDbReportFailure(BDbOperation::Close, kSource, __LINE__);
  return -1;
}
