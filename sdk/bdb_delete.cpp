/*
 * Deletes one key. A tri-state helper returns 1 deleted, 0 absent or -1 error, and the public call
 * turns absence into a NOT_FOUND error.
 */
#include "bdb_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int BDbDeleteIfStored(VELTBDB *handle, const void *key, int keyLength) {
  if (handle == nullptr || key == nullptr || keyLength <= 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  DBT keyDescriptor{};
  BDbDbtSet(&keyDescriptor, key, keyLength);
  int deleted = handle->db->del(handle->db, &keyDescriptor, 0);
  if (deleted < 0) {
    BDbReportFailure(BDbOperation::Delete, kSource, __LINE__);
    return -1;
  }
  // del returns 0 when it removed the key and a positive value when the key was absent.
  return deleted == 0 ? 1 : 0;
}

int VELTBDbDelete(VELTBDB *handle, const void *key, int keyLength) {
  int deleted = BDbDeleteIfStored(handle, key, keyLength);
  if (deleted == 0) VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
  return deleted == 1 ? 0 : -1;
}
