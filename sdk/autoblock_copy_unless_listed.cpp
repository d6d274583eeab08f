/*
 * Copies a record to output unless the argument's zero-terminated address list holds its address;
 * listed records are dropped.
 */
#include <cstdint>

#include "autoblock_internal.h"

int AutoBlockCopyUnlessListed(int output, AutoBlockRecord *record, void *argument) {
  for (const uint32_t *address = static_cast<const uint32_t *>(argument); *address != 0; ++address)
    if (record->address == *address) return AUTOBLOCK_VISIT_ON;
  return AutoBlockIRecordCopy(output, record);
}
