/*
 * One free releases the list, since its texts live inside its block.
 */
#include <cstdlib>

#include "vlib/szlist.h"

void VLIBSzListFree(VLIBSZLIST *list) { free(list); }
