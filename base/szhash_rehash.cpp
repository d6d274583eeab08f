/*
 * Copies the live pairs in old's slot order, re-probing each key for fresh's slot count; removed
 * slots are skipped.
 */
#include "szhash_internal.h"

void VLIBISzHashRehash(const VLIBSZHASH *old, VLIBSZHASH *fresh) {
  const VLIBSZHASHPAIR *pairs = VLIBISzHashPairs(old);
  for (int slot = 0; slot < old->slots; ++slot) {
    if (pairs[slot].key == 0) continue;
    VLIBISzHashProbeKey key = VLIBISzHashProbe(VLIBISzHashText(old, pairs[slot].key));
    VLIBISzHashSized value = VLIBISzHashMeasure(VLIBISzHashText(old, pairs[slot].value));
    // fresh is sized by its caller, so a free slot is assumed here.
    VLIBISzHashCopyPair(fresh, VLIBISzHashFindSlot(fresh, key), key.key, value);
  }
}
