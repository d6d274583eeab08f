#include "szhash_internal.h"

const char *SzVLIBSzHashRemoveKey(VLIBSZHASH *hash, const char *key) {
  if (hash == nullptr || key == nullptr) return nullptr;
  int slot = VLIBISzHashFind(hash, VLIBISzHashProbe(key));
  if (slot < 0) return nullptr;
  // The value stays set: it marks the slot as removed, so probe chains
  // running through it go on, and it stays readable until a rebuild.
  VLIBSZHASHPAIR &pair = VLIBISzHashPairs(hash)[slot];
  pair.key = 0;
  --hash->used;
  return VLIBISzHashText(hash, pair.value);
}
