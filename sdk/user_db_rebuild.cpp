/*
 * Rebuilds the default user store through UserStoreRebuild, with its second flag false.
 */
#include "user_store_internal.h"

int VELTUserDBRebuild() { return UserStoreRebuild(VELT_USER_DB_PREFIX, false); }
