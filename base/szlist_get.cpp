#include "szlist_internal.h"
#include "vlib/error.h"

const char *SzVLIBSzListGet(const VLIBSZLIST *list, int index) {
  if (list == nullptr || index < 0 || index >= list->count) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "szlist_get", __LINE__);
    return nullptr;
  }
  return VLIBISzListText(list, index);
}
