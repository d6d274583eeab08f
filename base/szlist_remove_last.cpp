#include "vlib/error.h"
#include "vlib/szlist.h"

const char *SzVLIBSzListRemoveLast(VLIBSZLIST *list) {
  if (list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "szlist_remove_last", __LINE__);
    return nullptr;
  }
  return SzVLIBSzListRemove(list, list->count - 1);
}
