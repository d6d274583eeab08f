/*
 * Returns a pointer into the block, valid until growth frees it; a bad index gives null.
 */
#include "szlist_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "szlist_get";

const char *SzVLIBSzListGet(const VLIBSZLIST *list, int index) {
  if (list == nullptr || index < 0 || index >= list->count) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  return VLIBISzListText(list, index);
}
