/*
 * Makes a hash with the default slot count and a heap of at least VLIB_SZHASH_MIN_HEAP bytes.
 */
#include <algorithm>

#include "szhash_internal.h"

VLIBSZHASH *VLIBSzHashAlloc(int heapSize) {
  return VLIBISzHashAllocate(VLIB_SZHASH_SLOTS, std::max(heapSize, static_cast<int>(VLIB_SZHASH_MIN_HEAP)));
}
