/*
 * Releases buffers allocated by the db functions, using the C free.
 */
#include <cstdlib>

#include "velt/bdb.h"

void VELTBDbFree(void *pointer) { free(pointer); }
