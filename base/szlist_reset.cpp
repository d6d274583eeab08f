#include "szlist_internal.h"

VLIBSZLIST *VLIBSzListReset(VLIBSZLIST *list) {
  if (list == nullptr) return nullptr;
  list->count = 0;
  // The first string's terminator shares the last byte with the empty
  // marker; both are 0, so the marker always reads as the empty text.
  list->strLow = list->size;
  list->freeBytes = list->size - VLIB_SZLIST_HEADER_BYTES;
  return list;
}
