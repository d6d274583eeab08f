/*
 * VLIBISzHashFindSlot may return a free slot, so a zero key there means the key is absent.
 */
#include "szhash_internal.h"

int VLIBISzHashFind(const VLIBSZHASH *hash, const VLIBISzHashProbeKey &key) {
  int slot = VLIBISzHashFindSlot(hash, key);
  return slot >= 0 && VLIBISzHashPairs(hash)[slot].key != 0 ? slot : -1;
}
