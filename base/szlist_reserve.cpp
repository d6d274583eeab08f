/*
 * Makes room for a store by doubling the block until enough bytes are free. If growth fails
 * midway, *list still holds the last block made.
 */
#include <cstring>

#include "szlist_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szlist_reserve";

int VLIBISzListReserve(VLIBSZLIST **list, long long bytes) {
  // Room beyond what any block can hold is refused before growing at all.
  if (bytes > INT32_MAX - VLIB_SZLIST_HEADER_BYTES - (*list)->count * 4LL) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  while ((*list)->freeBytes < bytes) {
    VLIBSZLIST *grown = VLIBISzListExpand(*list);
    if (grown == nullptr) return -1;
    *list = grown;
  }
  return 0;
}

int VLIBISzListReserveFor(VLIBSZLIST **list, const char **text, long long bytes, char **ownCopy) {
  *ownCopy = nullptr;
  if ((*list)->freeBytes >= bytes) return 0;
  // A text inside the block needs a heap copy only when growth is needed, as growth frees that
  // block.
  if (VLIBISzListHolds(*list, *text)) {
    *ownCopy = strdup(*text);
    if (*ownCopy == nullptr) {
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
      return -1;
    }
    *text = *ownCopy;
  }
  return VLIBISzListReserve(list, bytes);
}
