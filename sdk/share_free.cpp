/*
 * Frees a share record with free(), so NULL is accepted.
 */
#include <cstdlib>

#include "velt/share.h"

void VELTShareFree(void *share) { free(share); }
