/*
 * Counts keys in slot order and, when keys is not NULL, pushes each one. A failed push returns -1
 * and leaves earlier keys pushed.
 */
#include "szhash_internal.h"

int VLIBSzHashEnumKey(const VLIBSZHASH *hash, VLIBSZLIST **keys) {
  if (hash == nullptr) return -1;
  const VLIBSZHASHPAIR *pairs = VLIBISzHashPairs(hash);
  int count = 0;
  for (int slot = 0; slot < hash->slots; ++slot) {
    if (pairs[slot].key == 0) continue;
    if (keys != nullptr && VLIBSzListPush(keys, VLIBISzHashText(hash, pairs[slot].key)) < 0) return -1;
    ++count;
  }
  return count;
}
