/*
 * Copies a record to output unless it holds the argument's address, which returns
 * AUTOBLOCK_VISIT_SEEN instead.
 */
#include <cstdint>

#include "autoblock_internal.h"

int AutoBlockCopyUnlessIP(int output, AutoBlockRecord *record, void *argument) {
  if (record->address == *static_cast<const uint32_t *>(argument)) return AUTOBLOCK_VISIT_SEEN;
  return AutoBlockIRecordCopy(output, record);
}
