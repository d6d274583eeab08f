/*
 * Doubles a list into a new block, storing each live text again at its old entry index and turning
 * markers into the new block's marker. Bytes of removed or replaced texts are therefore left
 * behind. The old block is freed only on success.
 */
#include <climits>
#include <cstdlib>
#include <cstring>

#include "szlist_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szlist_expand";

VLIBSZLIST *VLIBISzListExpand(VLIBSZLIST *list) {
  if (list->size > INT_MAX / 2) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  VLIBSZLIST *grown = PslVLIBSzListAlloc(list->size * 2);
  if (grown == nullptr) return nullptr;
  grown->sortMode = list->sortMode;
  uint32_t *entries = VLIBISzListEntries(grown);
  for (int i = 0; i < list->count; ++i) {
    if (VLIBISzListIsMarker(list, i)) {
      entries[i] = grown->empty;
      grown->freeBytes -= VLIB_SZLIST_ENTRY_BYTES;
    } else {
      const char *text = VLIBISzListText(list, i);
      int length = static_cast<int>(strlen(text));
      entries[i] = VLIBISzListStore(grown, text, length);
      grown->freeBytes -= VLIB_SZLIST_ENTRY_BYTES + length + 1;
    }
  }
  grown->count = list->count;
  free(list);
  return grown;
}
