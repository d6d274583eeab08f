#include <cstring>

#include "szhash_internal.h"

int VLIBISzHashFind(const VLIBSZHASH *hash, const char *key) {
  const VLIBSZHASHPAIR *pairs = VLIBISzHashPairs(hash);
  int home = VLIBISzHashKey(key, hash->slots);
  for (int step = 0; step < hash->slots; ++step) {
    int slot = (home + step) % hash->slots;
    const VLIBSZHASHPAIR &pair = pairs[slot];
    if (VLIBISzHashSlotEmpty(pair)) return -1;
    if (pair.key != 0 && strcmp(VLIBISzHashText(hash, pair.key), key) == 0) return slot;
  }
  return -1;
}
