/*
 * Appends text at heapNext. Example: "ab" at offset 100 uses 3 bytes and moves heapNext to 103.
 */
#include <cstring>

#include "szhash_internal.h"

uint32_t VLIBISzHashCopyToHeap(VLIBSZHASH *hash, VLIBISzHashSized text) {
  size_t bytes = text.length + 1;
  uint32_t offset = hash->heapNext;
  memcpy(VLIBISzHashText(hash, offset), text.text, bytes);
  hash->heapNext += bytes;
  hash->heapFree -= static_cast<int>(bytes);
  return offset;
}
