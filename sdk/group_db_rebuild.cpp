/*
 * Rebuilds the group store at VELT_GROUP_DB_PREFIX through GroupStoreRebuild, passing false.
 */
#include "group_store_internal.h"

int VELTGroupDBRebuild() { return GroupStoreRebuild(VELT_GROUP_DB_PREFIX, false); }
