#include <climits>
#include <cstring>

#include "szhash_internal.h"
#include "vlib/error.h"

int VLIBISzHashAddPair(VLIBSZHASH **hash, const char *key, const char *value) {
  long long bytes = static_cast<long long>(strlen(key)) + strlen(value) + 2;
  if (bytes > INT_MAX) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, "szhash_add_pair", __LINE__);
    return -1;
  }
  if (VLIBISzHashGrow(hash, static_cast<int>(bytes)) != 0) return -1;
  int slot = VLIBISzHashFindSlot(*hash, key);  // the block may have been rebuilt
  VLIBISzHashCopyPair(*hash, slot, key, value);
  return slot;
}
