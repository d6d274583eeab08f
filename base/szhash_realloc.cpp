/*
 * The old block is freed only after its pairs are copied, so a failure leaves it intact.
 */
#include "szhash_internal.h"

VLIBSZHASH *VLIBISzHashRealloc(VLIBSZHASH *hash, int slots, int heapSize) {
  VLIBSZHASH *fresh = VLIBISzHashAllocate(slots, heapSize);
  if (fresh == nullptr) return nullptr;
  VLIBISzHashRehash(hash, fresh);
  VLIBSzHashFree(hash);
  return fresh;
}
