// Layout helpers and internal steps of the string list.
#pragma once

#include <cstdint>

#include "vlib/szlist.h"

inline uint32_t *VLIBISzListEntries(VLIBSZLIST *list) { return reinterpret_cast<uint32_t *>(list + 1); }
inline const uint32_t *VLIBISzListEntries(const VLIBSZLIST *list) {
  return reinterpret_cast<const uint32_t *>(list + 1);
}
inline const char *VLIBISzListText(const VLIBSZLIST *list, int index) {
  return reinterpret_cast<const char *>(list) + VLIBISzListEntries(list)[index];
}
inline bool VLIBISzListIsMarker(const VLIBSZLIST *list, int index) {
  return VLIBISzListEntries(list)[index] == list->empty;
}
// Whether text points into the list's block (and so moves when it grows).
inline bool VLIBISzListHolds(const VLIBSZLIST *list, const char *text) {
  auto *begin = reinterpret_cast<const char *>(list);
  return text >= begin && text < begin + list->size;
}

constexpr int VLIB_SZLIST_HEADER_BYTES = sizeof(VLIBSZLIST);
constexpr int VLIB_SZLIST_ENTRY_BYTES = sizeof(uint32_t);

// Doubles the block, repacking the live strings; the old block is freed.
// NULL with 0x0200 (the old block then still valid).
VLIBSZLIST *VLIBISzListExpand(VLIBSZLIST *list);
// Grows *list until at least bytes are free; 0, or -1 with 0x0200.
int VLIBISzListReserve(VLIBSZLIST **list, long long bytes);
// The same for storing *text, which may be a text of this very list: then
// *text is first replaced by a heap copy (*ownCopy, freed by the caller),
// since the block it lives in is freed by growth.
int VLIBISzListReserveFor(VLIBSZLIST **list, const char **text, long long bytes, char **ownCopy);
// Copies text (length bytes and its terminator) just below strLow; returns
// its offset. The caller has reserved the room.
uint32_t VLIBISzListStore(VLIBSZLIST *list, const char *text, int length);
// Drops every empty-marker entry, keeping the order.
void VLIBISzListCompact(VLIBSZLIST *list);
// Sorts the entries in byte order (mode bit 0x1) or else in case-insensitive
// order, keeping empty markers (they sort as the empty text).
void VLIBISzListSortEntries(VLIBSZLIST *list, int mode);
// Binary search over entries low..high: the index of an equal entry, or the
// one's complement of the insertion point.
int VLIBISzListBinarySearch(const VLIBSZLIST *list, int high, int low, const char *text, int caseFlag);
// Orders of the two sorted modes: byte order, and the case-insensitive order
// made total (text that is not valid UTF-8 sorts after all valid text, among
// itself by bytes), so sorting and searching never meet an error value.
int VLIBISzListCmp(const char *a, const char *b);
int VLIBISzListCaseCmp(const char *a, const char *b);
