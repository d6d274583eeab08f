/*
 * Every slot, key and value lives in the one block, so a single free releases all of them.
 */
#include <cstdlib>

#include "vlib/szhash.h"

void VLIBSzHashFree(VLIBSZHASH *hash) { free(hash); }
