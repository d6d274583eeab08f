/*
 * Allocates one zeroed block holding the header, then the slot array, then the heap.
 */
#include <climits>
#include <cstdlib>

#include "szhash_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szhash_allocate";

VLIBSZHASH *VLIBISzHashAllocate(int slots, int heapSize) {
  long long bytes = VLIBISzHashBlockBytes(slots, heapSize);
  auto *hash = slots > 0 && heapSize >= 0 && bytes <= INT_MAX ? static_cast<VLIBSZHASH *>(calloc(1, bytes)) : nullptr;
  if (hash == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  hash->heapSize = heapSize;
  hash->heapFree = heapSize;
  hash->slots = slots;
  hash->used = 0;
  // Text offsets count from the block start and the heap lies past the header, so no text has
  // offset 0; a zero key can therefore mark a slot without a key.
  hash->heapNext = static_cast<uint32_t>(VLIBISzHashBlockBytes(slots, 0));
  return hash;
}
