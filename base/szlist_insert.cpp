/*
 * Inserts a text, reserving room for its bytes and entry first and then storing it below the other
 * texts. Sorted lists ignore the index and use the binary search's position. Unsorted lists shift
 * later entries up, or pad with markers when the index lies past the end. Returns the index used,
 * or -1.
 */
#include <cstdlib>
#include <cstring>

#include "szlist_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szlist_insert";

namespace {

bool isSorted(const VLIBSZLIST *list) {
  return list->sortMode == VLIB_SZLIST_SORT_BYTES || list->sortMode == VLIB_SZLIST_SORT_CASE;
}

}  // namespace

int VLIBSzListInsert(VLIBSZLIST **list, int index, const char *text) {
  if (list == nullptr || *list == nullptr || text == nullptr || index < 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  size_t textLength = strlen(text);
  if (textLength > INT32_MAX) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  int length = static_cast<int>(textLength);
  int count = (*list)->count;
  bool sorted = isSorted(*list);
  // Example: count 2 and index 5 on an unsorted list give gap 3, so three more entry bytes for
  // markers at 2, 3 and 4, and count becomes 6.
  long long gap = !sorted && index > count ? static_cast<long long>(index) - count : 0;
  long long needed = length + 1LL + VLIB_SZLIST_ENTRY_BYTES + gap * VLIB_SZLIST_ENTRY_BYTES;

  char *ownCopy = nullptr;
  if (VLIBISzListReserveFor(list, &text, needed, &ownCopy) != 0) {
    free(ownCopy);
    return -1;
  }
  VLIBSZLIST *target = *list;
  if (sorted) {
    index = VLIBISzListBinarySearch(target, count - 1, 0, text, target->sortMode == VLIB_SZLIST_SORT_CASE);
    if (index < 0) index = ~index;
  }
  uint32_t *entries = VLIBISzListEntries(target);
  if (index < count) {
    memmove(entries + index + 1, entries + index, sizeof(uint32_t) * (count - index));
    target->count = count + 1;
  } else {
    for (int i = count; i < index; ++i) entries[i] = target->empty;
    target->count = index + 1;
  }
  entries[index] = VLIBISzListStore(target, text, length);
  target->freeBytes -= static_cast<int>(needed);
  free(ownCopy);
  return index;
}
