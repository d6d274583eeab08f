#include "vlib/error.h"
#include "vlib/szlist.h"

int VLIBSzListPush(VLIBSZLIST **list, const char *text) {
  if (list == nullptr || *list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "szlist_push", __LINE__);
    return -1;
  }
  return VLIBSzListInsert(list, (*list)->count, text);
}
