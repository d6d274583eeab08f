/*
 * Searches entries low..high. Over ["a","c"], a search for "b" ends with low 1 and returns ~1,
 * which is -2.
 */
#include "szlist_internal.h"

int VLIBISzListBinarySearch(const VLIBSZLIST *list, int high, int low, const char *text, int caseFlag) {
  auto compare = caseFlag ? VLIBISzListCaseCmp : VLIBISzListCmp;
  while (low <= high) {
    int middle = low + (high - low) / 2;
    int order = compare(text, VLIBISzListText(list, middle));
    if (order == 0) return middle;
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return ~low;
}
