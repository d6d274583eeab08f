/*
 * Finds the index of a byte-equal text: binary search on byte-sorted lists, a first-match scan
 * skipping markers on unsorted ones, and -1 when absent. Case-sorted lists are refused with a
 * bad-parameter error.
 */
#include <cstring>

#include "szlist_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szlist_find";

int VLIBSzListFind(const VLIBSZLIST *list, const char *text) {
  if (list == nullptr || text == nullptr || list->sortMode == VLIB_SZLIST_SORT_CASE) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (list->sortMode == VLIB_SZLIST_SORT_BYTES) {
    int found = VLIBISzListBinarySearch(list, list->count - 1, 0, text, 0);
    return found < 0 ? -1 : found;
  }
  for (int i = 0; i < list->count; ++i) {
    if (!VLIBISzListIsMarker(list, i) && strcmp(VLIBISzListText(list, i), text) == 0) return i;
  }
  return -1;
}
