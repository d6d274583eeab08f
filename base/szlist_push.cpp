/*
 * Appends at the end; a sorted list still places the text by its order.
 */
#include "vlib/error.h"
#include "vlib/szlist.h"

constexpr const char *kSource = "szlist_push";

int VLIBSzListPush(VLIBSZLIST **list, const char *text) {
  if (list == nullptr || *list == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  return VLIBSzListInsert(list, (*list)->count, text);
}
