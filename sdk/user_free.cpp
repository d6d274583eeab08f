/*
 * Releases a user record by handing its block to free; a null pointer is accepted.
 */
#include <cstdlib>

#include "velt/user.h"

void VELTUserFree(VELTUSER *user) { free(user); }
