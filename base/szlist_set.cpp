/*
 * Replaces the text at index. It overwrites the old bytes when the new text fits, and otherwise
 * stores the text anew, leaving the old bytes unused. A sorted list is then sorted again, and the
 * index of an entry equal to the new text is returned.
 */
#include <cstdlib>
#include <cstring>

#include "szlist_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szlist_set";

int VLIBSzListSet(VLIBSZLIST **list, int index, const char *text) {
  if (list == nullptr || *list == nullptr || text == nullptr || index < 0 || index >= (*list)->count) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  size_t length = strlen(text);
  char *old = const_cast<char *>(VLIBISzListText(*list, index));
  if (length <= strlen(old)) {
    memmove(old, text, length + 1);  // the new text may be part of the old one
  } else {
    // Only the text needs room; the entry is reused.
    long long needed = static_cast<long long>(length) + 1;
    char *ownCopy = nullptr;
    if (VLIBISzListReserveFor(list, &text, needed, &ownCopy) != 0) {
      free(ownCopy);
      return -1;
    }
    VLIBISzListEntries(*list)[index] = VLIBISzListStore(*list, text, static_cast<int>(length));
    (*list)->freeBytes -= static_cast<int>(needed);
    free(ownCopy);
  }
  VLIBSZLIST *target = *list;
  int mode = target->sortMode;
  if (mode != VLIB_SZLIST_SORT_BYTES && mode != VLIB_SZLIST_SORT_CASE) return index;
  // Sorting moves entries, not texts, so this pointer stays valid.
  const char *stored = VLIBISzListText(target, index);
  // Only the order changes: an empty text stored as a marker stays an entry.
  VLIBISzListSortEntries(target, mode);
  return mode == VLIB_SZLIST_SORT_BYTES ? VLIBSzListFind(target, stored) : VLIBSzListCaseFind(target, stored);
}
