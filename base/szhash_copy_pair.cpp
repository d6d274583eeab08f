#include <cstring>

#include "szhash_internal.h"

namespace {

uint32_t copyToHeap(VLIBSZHASH *hash, const char *text) {
  size_t bytes = strlen(text) + 1;
  uint32_t offset = hash->heapNext;
  memcpy(VLIBISzHashText(hash, offset), text, bytes);
  hash->heapNext += bytes;
  hash->heapFree -= static_cast<int>(bytes);
  return offset;
}

}  // namespace

void VLIBISzHashCopyPair(VLIBSZHASH *hash, int slot, const char *key, const char *value) {
  VLIBSZHASHPAIR &pair = VLIBISzHashPairs(hash)[slot];
  pair.key = copyToHeap(hash, key);
  pair.value = copyToHeap(hash, value);
  ++hash->used;
}
