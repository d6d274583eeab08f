#include "bdb_internal.h"
#include "vlib/error.h"

int VELTBDbDelete(VELTBDB *handle, const void *key, int keyLength) {
  if (handle == nullptr || key == nullptr || keyLength <= 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  DBT keyDescriptor{};
  BDbDbtSet(&keyDescriptor, key, keyLength);
  int deleted = handle->db->del(handle->db, &keyDescriptor, 0);
  if (deleted < 0) {
    BDbReportFailure(BDbOperation::Delete, __FILE_NAME__, __LINE__);
    return -1;
  }
  if (deleted > 0) {
    VLIBErrSet(VLIB_ERR_NOT_FOUND, __FILE_NAME__, __LINE__);
    return -1;
  }
  return 0;
}
