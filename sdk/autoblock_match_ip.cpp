/*
 * Visitor that stops a walk at the first record whose address equals the uint32_t argument.
 */
#include <cstdint>

#include "velt/autoblock.h"

int AutoBlockMatchIP(int, AutoBlockRecord *record, void *argument) {
  return record->address == *static_cast<const uint32_t *>(argument) ? AUTOBLOCK_VISIT_STOP : AUTOBLOCK_VISIT_ON;
}
