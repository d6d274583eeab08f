/*
 * Looks up one key and copies its value into the caller's growable buffer. The helper returns 1
 * found, 0 absent or -1 error, and VELTBDbGet maps absence to a NOT_FOUND error with -1.
 */
#include "bdb_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int BDbGetIfStored(VELTBDB *handle, const void *key, int keyLength, void **value, int *valueSize) {
  if (handle == nullptr || key == nullptr || keyLength <= 0 || value == nullptr || valueSize == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  DBT keyDescriptor{}, valueDescriptor{};
  BDbDbtSet(&keyDescriptor, key, keyLength);
  int found = handle->db->get(handle->db, &keyDescriptor, &valueDescriptor, 0);
  if (found < 0) {
    BDbReportFailure(BDbOperation::Get, kSource, __LINE__);
    return -1;
  }
  // For an absent key, *value and *valueSize are left as they were.
  if (found > 0) return 0;
  // A failed copy counts as an error, not as absence.
  return BDbDbtCopyOut(&valueDescriptor, value, valueSize) == 0 ? 1 : -1;
}

int VELTBDbGet(VELTBDB *handle, const void *key, int keyLength, void **value, int *valueSize) {
  int stored = BDbGetIfStored(handle, key, keyLength, value, valueSize);
  if (stored == 0) VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
  return stored == 1 ? 0 : -1;
}
