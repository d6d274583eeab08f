/*
 * Stores key and value back to back in the heap and counts the slot as used; this takes both
 * lengths plus 2 bytes.
 */
#include "szhash_internal.h"

void VLIBISzHashCopyPair(VLIBSZHASH *hash, int slot, VLIBISzHashSized key, VLIBISzHashSized value) {
  VLIBSZHASHPAIR &pair = VLIBISzHashPairs(hash)[slot];
  pair.key = VLIBISzHashCopyToHeap(hash, key);
  pair.value = VLIBISzHashCopyToHeap(hash, value);
  ++hash->used;
}
