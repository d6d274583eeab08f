#include <cstring>

#include "bdb_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTBDbDeleteDuplicate(VELTBDB *handle, const void *key, int keyLength, const void *value, int valueLength) {
  if (handle == nullptr || key == nullptr || keyLength <= 0 || value == nullptr || valueLength <= 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  DBT keyDescriptor{}, valueDescriptor{};
  BDbDbtSet(&keyDescriptor, key, keyLength);
  // Walk the key's duplicates from the first; the descriptor is reloaded for
  // every step, since the layer points it at its own copy of the key.
  int flag = R_CURSOR;
  for (;;) {
    if (flag == R_CURSOR) BDbDbtSet(&keyDescriptor, key, keyLength);
    int found = handle->db->seq(handle->db, &keyDescriptor, &valueDescriptor, static_cast<u_int>(flag));
    if (found < 0) {
      BDbReportFailure(BDbOperation::Sequence, kSource, __LINE__);
      return -1;
    }
    if (found > 0 || keyDescriptor.size != static_cast<size_t>(keyLength) ||
        memcmp(keyDescriptor.data, key, static_cast<size_t>(keyLength)) != 0)
      break;
    if (valueDescriptor.size == static_cast<size_t>(valueLength) &&
        memcmp(valueDescriptor.data, value, static_cast<size_t>(valueLength)) == 0) {
      // The layer needs a key descriptor also for a delete at the cursor.
      if (handle->db->del(handle->db, &keyDescriptor, R_CURSOR) != 0) {
        BDbReportFailure(BDbOperation::Delete, kSource, __LINE__);
        return -1;
      }
      return 0;
    }
    flag = R_NEXT;
  }
  VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
  return -1;
}
