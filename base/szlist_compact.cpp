/*
 * Drops marker entries, keeping order: five entries with two markers leave three and return 8
 * bytes to freeBytes.
 */
#include "szlist_internal.h"

void VLIBISzListCompact(VLIBSZLIST *list) {
  uint32_t *entries = VLIBISzListEntries(list);
  int kept = 0;
  for (int i = 0; i < list->count; ++i) {
    if (entries[i] != list->empty) entries[kept++] = entries[i];
  }
  list->freeBytes += (list->count - kept) * VLIB_SZLIST_ENTRY_BYTES;
  list->count = kept;
}
