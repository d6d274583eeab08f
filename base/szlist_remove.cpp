#include <cstring>

#include "szlist_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szlist_remove";

const char *SzVLIBSzListRemove(VLIBSZLIST *list, int index) {
  if (list == nullptr || index < 0 || index >= list->count) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  // The text keeps its bytes until the block is repacked by growth.
  const char *text = VLIBISzListText(list, index);
  uint32_t *entries = VLIBISzListEntries(list);
  memmove(entries + index, entries + index + 1, sizeof(uint32_t) * (list->count - index - 1));
  --list->count;
  list->freeBytes += VLIB_SZLIST_ENTRY_BYTES;
  return text;
}
