// A list of strings in one heap block: a 24-byte header, an array of 32-bit
// entry offsets growing upward behind it, and the strings copied downward
// from the end of the block. Offsets (not pointers) keep the layout the same
// on 32- and 64-bit builds, so a list can be stored and copied as one block.
// Functions that may grow the block take the address of the list pointer.
#pragma once

#include <cstdint>

enum : int {
  VLIB_SZLIST_UNSORTED = 0,
  VLIB_SZLIST_SORT_BYTES = 0x1,  // strcmp order
  VLIB_SZLIST_SORT_CASE = 0x10,  // Unicode case-insensitive order
  VLIB_SZLIST_MIN_SIZE = 512,
  VLIB_SZLIST_NEW = 0x1000,  // PslVLIBSzListOr: build a new list
};

struct VLIBSZLIST {
  int32_t size;       // bytes of the whole block
  int32_t count;      // entries
  int32_t freeBytes;  // bytes between the entry array and the string area
  int32_t sortMode;   // VLIB_SZLIST_UNSORTED, _SORT_BYTES or _SORT_CASE
  uint32_t strLow;    // offset of the lowest used byte of the string area
  uint32_t empty;     // offset of the block's last byte: the empty marker
  // count uint32_t entry offsets follow the header
};
static_assert(sizeof(VLIBSZLIST) == 24, "the list header is six 32-bit words");

VLIBSZLIST *PslVLIBSzListAlloc(int size);
void VLIBSzListFree(VLIBSZLIST *list);
VLIBSZLIST *VLIBSzListReset(VLIBSZLIST *list);
// The entry's text (valid until the next call that may grow the list).
const char *SzVLIBSzListGet(const VLIBSZLIST *list, int index);
int VLIBSzListInsert(VLIBSZLIST **list, int index, const char *text);
int VLIBSzListPush(VLIBSZLIST **list, const char *text);
int VLIBSzListPushFront(VLIBSZLIST **list, const char *text);
const char *SzVLIBSzListRemove(VLIBSZLIST *list, int index);
const char *SzVLIBSzListRemoveFirst(VLIBSZLIST *list);
const char *SzVLIBSzListRemoveLast(VLIBSZLIST *list);
int VLIBSzListSet(VLIBSZLIST **list, int index, const char *text);
void VLIBSzListSort(VLIBSZLIST *list, int mode);
int VLIBSzListFind(const VLIBSZLIST *list, const char *text);
int VLIBSzListCaseFind(const VLIBSZLIST *list, const char *text);
// Union without duplicates; flags 0 (in place) or VLIB_SZLIST_NEW.
VLIBSZLIST *PslVLIBSzListOr(VLIBSZLIST **destination, const VLIBSZLIST *source, int flags);
