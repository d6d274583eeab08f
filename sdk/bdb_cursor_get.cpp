/*
 * Reads the record at a handle's cursor position into caller buffers, optionally passing over meta
 * keys, which are keys starting with '#'. The handle's cursor type chooses the seq flag. After a
 * meta key is skipped, the type becomes NEXT or PREV, so the walk keeps its direction instead of
 * repeating FIRST, LAST or a keyed lookup.
 */
#include "bdb_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Unknown types read as NEXT.
u_int SequenceFlag(int cursorType) {
  switch (cursorType) {
    case VELT_BDB_CURSOR:
      return R_CURSOR;
    case VELT_BDB_FIRST:
      return R_FIRST;
    case VELT_BDB_LAST:
      return R_LAST;
    case VELT_BDB_PREV:
      return R_PREV;
    default:
      return R_NEXT;
  }
}

// The direction a skip-meta walk keeps after passing over a meta key.
int ContinuingType(int cursorType) {
  switch (cursorType) {
    case VELT_BDB_LAST:
    case VELT_BDB_PREV:
      return VELT_BDB_PREV;
    default:
      return VELT_BDB_NEXT;
  }
}

}  // namespace

int VELTBDbCursorGet(VELTBDB *handle, int skipMeta, void **key, int *keySize, void **value, int *valueSize) {
  // A keyed lookup (VELT_BDB_CURSOR) needs the caller's key as its starting point.
  if (handle == nullptr || key == nullptr || keySize == nullptr || value == nullptr || valueSize == nullptr ||
      (handle->cursorType == VELT_BDB_CURSOR && (*key == nullptr || *keySize <= 0))) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  for (;;) {
    DBT keyDescriptor{}, valueDescriptor{};
    if (handle->cursorType == VELT_BDB_CURSOR) BDbDbtSet(&keyDescriptor, *key, *keySize);
    int found = handle->db->seq(handle->db, &keyDescriptor, &valueDescriptor, SequenceFlag(handle->cursorType));
    if (found < 0) {
      BDbReportFailure(BDbOperation::Sequence, kSource, __LINE__);
      return -1;
    }
    if (found > 0) {
      // A positive seq result means no record lies in that direction.
      VLIBErrSet(VLIB_ERR_END_OF_RECORDS, kSource, __LINE__);
      return -1;
    }
    // Copies into *key and *value, growing them as needed, so the key buffer also holds the
    // position for a later keyed call.
    if (BDbDbtCopyOut(&keyDescriptor, key, keySize) != 0 || BDbDbtCopyOut(&valueDescriptor, value, valueSize) != 0)
      return -1;
    bool meta = keyDescriptor.size > 0 && static_cast<const char *>(keyDescriptor.data)[0] == '#';
    if (skipMeta != 1 || !meta) return 0;
    // Changes the handle's stored type, so later calls also step onward; for example, FIRST
    // landing on a meta key continues as NEXT.
    handle->cursorType = ContinuingType(handle->cursorType);
  }
}
