/*
 * Zeroes every record holding the argument's address, which empties its slot, and the visit goes
 * on.
 */
#include <cstdint>

#include "velt/autoblock.h"

int AutoBlockClearIP(int, AutoBlockRecord *record, void *argument) {
  if (record->address == *static_cast<const uint32_t *>(argument)) {
    record->time = 0;
    record->address = 0;
  }
  return AUTOBLOCK_VISIT_ON;
}
