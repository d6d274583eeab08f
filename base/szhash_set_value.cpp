/*
 * Sets key to value, adding a pair when the probed slot is empty and replacing its value
 * otherwise. A key or value that points into this hash is first duplicated on the heap, both being
 * copied, because growth during the call can move such texts. The copies are freed before
 * returning.
 */
#include <cstdlib>
#include <cstring>

#include "szhash_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szhash_set_value";

int VLIBSzHashSetValue(VLIBSZHASH **hash, const char *key, const char *value) {
  if (hash == nullptr || *hash == nullptr || key == nullptr || value == nullptr) return -1;
  // Texts of this very hash move when the block is rebuilt: work on copies.
  char *keyCopy = nullptr;
  char *valueCopy = nullptr;
  if (VLIBISzHashHolds(*hash, key) || VLIBISzHashHolds(*hash, value)) {
    keyCopy = strdup(key);
    valueCopy = strdup(value);
    if (keyCopy == nullptr || valueCopy == nullptr) {
      free(keyCopy);
      free(valueCopy);
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
      return -1;
    }
    key = keyCopy;
    value = valueCopy;
  }
  VLIBISzHashProbeKey probe = VLIBISzHashProbe(key);
  int slot = VLIBISzHashFindSlot(*hash, probe);
  // A slot whose key offset is 0 holds no pair.
  bool present = slot >= 0 && VLIBISzHashPairs(*hash)[slot].key != 0;
  int result =
      present ? VLIBISzHashReplaceValue(hash, probe, slot, value) : VLIBISzHashAddPair(hash, probe, slot, value);
  free(keyCopy);
  free(valueCopy);
  return result;
}
