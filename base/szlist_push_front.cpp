/*
 * Inserts at index 0; sorted lists place the text by order.
 */
#include "vlib/szlist.h"

int VLIBSzListPushFront(VLIBSZLIST **list, const char *text) { return VLIBSzListInsert(list, 0, text); }
