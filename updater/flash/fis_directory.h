// The RedBoot FIS directory as it stands before flashing.
#pragma once

#include "velt/mtd.h"

// Reads the directory on gszDevMtdPartition into a new buffer (free it with
// std::free) and logs its entries. Returns 0 with *entries and *count set,
// or the result code UPGRADE_ERR_PARTITION_TABLE or UPGRADE_ERR_NO_SPACE
// (no memory).
int UPDTReadFISDirectory(FISEntry **entries, int *count);
