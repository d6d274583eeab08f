#include <climits>
#include <cstring>

#include "szhash_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szhash_add_pair";

int VLIBISzHashAddPair(VLIBSZHASH **hash, const VLIBISzHashProbeKey &key, int slot, const char *value) {
  VLIBISzHashSized measuredValue = VLIBISzHashMeasure(value);
  unsigned long long bytes = static_cast<unsigned long long>(key.key.length) + measuredValue.length + 2;
  if (bytes > INT_MAX) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  const VLIBSZHASH *before = *hash;
  if (VLIBISzHashGrow(hash, static_cast<int>(bytes)) != 0) return -1;
  // A rebuilt block is a new one (the old is freed only after): the slot
  // found before is good unless the block moved.
  if (*hash != before || slot < 0) slot = VLIBISzHashFindSlot(*hash, key);
  VLIBISzHashCopyPair(*hash, slot, key.key, measuredValue);
  return slot;
}
