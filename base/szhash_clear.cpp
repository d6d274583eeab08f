/*
 * Empties a hash in place by dropping every key and restarting the heap, so new text overwrites
 * the old. Values stay set, so these slots count as removed rather than empty when probed.
 */
#include "szhash_internal.h"

void VLIBSzHashClear(VLIBSZHASH *hash) {
  if (hash == nullptr) return;
  VLIBSZHASHPAIR *pairs = VLIBISzHashPairs(hash);
  for (int slot = 0; slot < hash->slots; ++slot) pairs[slot].key = 0;
  hash->used = 0;
  hash->heapFree = hash->heapSize;
  hash->heapNext = static_cast<uint32_t>(VLIBISzHashBlockBytes(hash->slots, 0));
}
