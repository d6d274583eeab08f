/*
 * Decides whether adding bytes heap bytes needs a bigger block, and rebuilds it with more slots,
 * more heap, or both.
 */
#include <climits>

#include "szhash_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szhash_grow";

int VLIBISzHashGrow(VLIBSZHASH **hash, int bytes) {
  VLIBSZHASH *current = *hash;
  long long slots = current->slots;
  long long freeSlots = slots - current->used;
  // When fewer than a quarter of the slots are free, the slot count nearly quadruples. Example: 64
  // slots with 49 used leave 15 free, and 15/64 < 0.25 gives 251 slots.
  long long newSlots = static_cast<double>(freeSlots) / slots < 0.25 ? 4 * slots - 5 : slots;
  long long heapSize = current->heapSize;
  if (current->heapFree > bytes) {
    if (newSlots == slots) return 0;
  } else {
    long long average = current->used > 0 ? current->heapSize / current->used : bytes;
    // Adds the average heap use per pair for each free slot, plus bytes.
    heapSize += average * freeSlots + bytes;
  }
  if (newSlots > INT_MAX || heapSize > INT_MAX || VLIBISzHashBlockBytes(newSlots, heapSize) > INT_MAX) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  VLIBSZHASH *rebuilt = VLIBISzHashRealloc(current, static_cast<int>(newSlots), static_cast<int>(heapSize));
  if (rebuilt == nullptr) return -1;
  *hash = rebuilt;
  return 0;
}
