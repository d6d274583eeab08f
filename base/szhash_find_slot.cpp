#include <cstring>

#include "szhash_internal.h"

int VLIBISzHashFindSlot(const VLIBSZHASH *hash, const VLIBISzHashProbeKey &key) {
  const VLIBSZHASHPAIR *pairs = VLIBISzHashPairs(hash);
  int home = static_cast<int>(key.hash % static_cast<uint32_t>(hash->slots));
  int firstFree = -1;
  // The whole chain is searched before a free slot is chosen, so a key
  // behind a removed slot is replaced, not added twice. The home slot is
  // taken only when empty: a removed home slot is passed over, which keeps
  // the slot order (and so the line order of written files) the one the
  // appliance's other writers of these files produce.
  for (int step = 0; step < hash->slots; ++step) {
    int slot = (home + step) % hash->slots;
    const VLIBSZHASHPAIR &pair = pairs[slot];
    if (pair.key != 0 && strcmp(VLIBISzHashText(hash, pair.key), key.key.text) == 0) return slot;
    if (pair.key == 0 && firstFree < 0 && (step > 0 || VLIBISzHashSlotEmpty(pair))) firstFree = slot;
    if (VLIBISzHashSlotEmpty(pair)) break;
  }
  return firstFree;
}
