/*
 * The value points into the block and stays valid until the block is rebuilt or cleared; NULL when
 * the key is absent.
 */
#include "szhash_internal.h"

const char *SzVLIBSzHashGetValue(const VLIBSZHASH *hash, const char *key) {
  if (hash == nullptr || key == nullptr) return nullptr;
  int slot = VLIBISzHashFind(hash, VLIBISzHashProbe(key));
  return slot < 0 ? nullptr : VLIBISzHashText(hash, VLIBISzHashPairs(hash)[slot].value);
}
