/*
 * Gives an existing pair a new value. A value that fits in the old text's bytes is written over
 * them. A longer one gets new room by growing the hash, and the slot is looked up again by key if
 * the block moved. Returns the slot, or -1.
 */
#include <climits>
#include <cstring>

#include "szhash_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szhash_replace_value";

int VLIBISzHashReplaceValue(VLIBSZHASH **hash, const VLIBISzHashProbeKey &key, int slot, const char *value) {
  char *old = VLIBISzHashText(*hash, VLIBISzHashPairs(*hash)[slot].value);
  VLIBISzHashSized measured = VLIBISzHashMeasure(value);
  size_t length = measured.length;
  if (length <= strlen(old)) {
    memmove(old, value, length + 1);  // the new value may overlap the old one
    return slot;
  }
  if (length + 1 > INT_MAX) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  const VLIBSZHASH *before = *hash;
  if (VLIBISzHashGrow(hash, static_cast<int>(length + 1)) != 0) return -1;
  if (*hash != before) slot = VLIBISzHashFind(*hash, key);  // the block was rebuilt
  VLIBISzHashPairs(*hash)[slot].value = VLIBISzHashCopyToHeap(*hash, measured);
  return slot;
}
