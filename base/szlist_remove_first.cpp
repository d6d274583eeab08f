/*
 * Removes entry 0; an empty list gets Remove's bad-parameter error.
 */
#include "vlib/szlist.h"

const char *SzVLIBSzListRemoveFirst(VLIBSZLIST *list) { return SzVLIBSzListRemove(list, 0); }
