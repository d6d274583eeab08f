/*
 * Allocates a list block of at least VLIB_SZLIST_MIN_SIZE bytes and sets it up as an empty
 * unsorted list, or returns null with an out-of-memory error.
 */
#include <algorithm>
#include <cstdlib>

#include "szlist_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szlist_alloc";

VLIBSZLIST *PslVLIBSzListAlloc(int size) {
  size = std::max(size, static_cast<int>(VLIB_SZLIST_MIN_SIZE));
  auto *list = static_cast<VLIBSZLIST *>(malloc(size));
  if (list == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return nullptr;
  }
  list->size = size;
  list->sortMode = VLIB_SZLIST_UNSORTED;
  // The last byte, zeroed here, is the text of every marker entry.
  list->empty = size - 1;
  reinterpret_cast<char *>(list)[list->empty] = '\0';
  return VLIBSzListReset(list);
}
