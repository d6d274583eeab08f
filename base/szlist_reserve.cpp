#include "szlist_internal.h"
#include "vlib/error.h"

int VLIBISzListReserve(VLIBSZLIST **list, long long bytes) {
  // Room beyond what any block can hold is refused before growing at all.
  if (bytes > INT32_MAX - VLIB_SZLIST_HEADER_BYTES - (*list)->count * 4LL) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, "szlist_reserve", __LINE__);
    return -1;
  }
  while ((*list)->freeBytes < bytes) {
    VLIBSZLIST *grown = VLIBISzListExpand(*list);
    if (grown == nullptr) return -1;
    *list = grown;
  }
  return 0;
}
