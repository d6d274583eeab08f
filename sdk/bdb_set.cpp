/*
 * Stores a key/value pair; a meta key, one starting with '#', has its records deleted before the
 * put.
 */
#include "bdb_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTBDbSet(VELTBDB *handle, const void *key, int keyLength, const void *value, int valueLength) {
  // Zero lengths are refused, so key[0] below always exists.
  if (handle == nullptr || key == nullptr || keyLength <= 0 || value == nullptr || valueLength <= 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  DBT keyDescriptor{}, valueDescriptor{};
  BDbDbtSet(&keyDescriptor, key, keyLength);
  // del returns 1 for a key not stored, which the check lets through, so a meta key's first write
  // still succeeds.
  BDbDbtSet(&valueDescriptor, value, valueLength);
  // Meta keys stay single, also in a store that keeps duplicates.
  if (static_cast<const char *>(key)[0] == '#' && handle->db->del(handle->db, &keyDescriptor, 0) < 0) {
    BDbReportFailure(BDbOperation::Delete, kSource, __LINE__);
    return -1;
  }
  // Other keys go straight to put, so a store opened with duplicates gains another record.
  if (handle->db->put(handle->db, &keyDescriptor, &valueDescriptor, 0) != 0) {
    BDbReportFailure(BDbOperation::Put, kSource, __LINE__);
    return -1;
  }
  return 0;
}
