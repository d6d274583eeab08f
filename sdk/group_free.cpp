/*
 * Releases a VELTGROUP with a single free; a null group is allowed.
 */
#include <cstdlib>

#include "velt/group.h"

void VELTGroupFree(VELTGROUP *group) { free(group); }
