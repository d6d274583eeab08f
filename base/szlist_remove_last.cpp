/*
 * Removes the last entry; on an empty list the index -1 is refused by Remove.
 */
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = "szlist_remove_last";

const char *SzVLIBSzListRemoveLast(VLIBSZLIST *list) {
  if (list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  return SzVLIBSzListRemove(list, list->count - 1);
}
