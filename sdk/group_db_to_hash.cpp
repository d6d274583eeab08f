/*
 * Copies every record of a store into a string hash, from key to value, with both cut at their
 * first NUL. The cursor is set to the first record and then stepped with NEXT after each read. The
 * call returns -1 when a hash insert fails, when the walk ends on any error other than
 * end-of-records, or, with VLIB_ERR_END_OF_RECORDS, when the store is empty.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "velt/group.h"
#include "vlib/error.h"
#include "vlib/szhash.h"

constexpr const char *kSource = __FILE_NAME__;

int GroupDBToHash(VELTBDB *store, VLIBSZHASH **hash) {
  if (store == nullptr || hash == nullptr || *hash == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0, copied = 0, result = 0;
  VELTBDbCursorSetType(store, VELT_BDB_FIRST);
  while (VELTBDbCursorGet(store, 1, &key, &keySize, &value, &valueSize) == 0) {
    VELTBDbCursorSetType(store, VELT_BDB_NEXT);
    std::string name(static_cast<const char *>(key), strnlen(static_cast<const char *>(key), keySize));
    std::string text(static_cast<const char *>(value), strnlen(static_cast<const char *>(value), valueSize));
    if (VLIBSzHashSetValue(hash, name.c_str(), text.c_str()) < 0) {
      result = -1;
      break;
    }
    ++copied;
  }
  // Only end-of-records counts as a normal end of the walk; any other error left by the cursor
  // fails the call.
  if (result == 0 && VLIBErrGet() != VLIB_ERR_END_OF_RECORDS) result = -1;
  free(key);
  free(value);
  if (result == 0 && copied == 0) {
    VLIBErrSet(VLIB_ERR_END_OF_RECORDS, kSource, __LINE__);
    return -1;
  }
  return result;
}
