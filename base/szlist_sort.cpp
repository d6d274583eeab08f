/*
 * Sorts entry offsets by the texts they point to. VLIBSzListSort reorders only an unsorted list
 * asked for a sorted mode, dropping its markers first, and in every case stores the new mode.
 */
#include <algorithm>

#include "szlist_internal.h"

void VLIBISzListSortEntries(VLIBSZLIST *list, int mode) {
  auto compare = (mode & VLIB_SZLIST_SORT_BYTES) ? VLIBISzListCmp : VLIBISzListCaseCmp;
  const char *base = reinterpret_cast<const char *>(list);
  uint32_t *entries = VLIBISzListEntries(list);
  std::sort(entries, entries + list->count, [&](uint32_t a, uint32_t b) { return compare(base + a, base + b) < 0; });
}

void VLIBSzListSort(VLIBSZLIST *list, int mode) {
  if (list == nullptr) return;
  if (list->sortMode == VLIB_SZLIST_UNSORTED && (mode & (VLIB_SZLIST_SORT_BYTES | VLIB_SZLIST_SORT_CASE))) {
    VLIBISzListCompact(list);
    VLIBISzListSortEntries(list, mode);
  }
  list->sortMode = mode;
}
