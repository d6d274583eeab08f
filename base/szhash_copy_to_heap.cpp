#include <cstring>

#include "szhash_internal.h"

uint32_t VLIBISzHashCopyToHeap(VLIBSZHASH *hash, const char *text) {
  size_t bytes = strlen(text) + 1;
  uint32_t offset = hash->heapNext;
  memcpy(VLIBISzHashText(hash, offset), text, bytes);
  hash->heapNext += bytes;
  hash->heapFree -= static_cast<int>(bytes);
  return offset;
}
