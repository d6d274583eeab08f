// Shared steps of the auto-block functions.
#pragma once

#include <unistd.h>

#include "velt/autoblock.h"

// Takes the adders' lock (exclusive flock on VELT_AUTOBLOCK_ADDERS_LOCK),
// polling for up to 30 seconds: its descriptor, or -1 with 0x0400 (0x0900
// when the lock file cannot be opened).
int AutoBlockIAddersLock();
// Releases it (a negative descriptor is ignored).
void AutoBlockIAddersUnlock(int fd);

// Appends one record to output: AUTOBLOCK_VISIT_ON, or AUTOBLOCK_VISIT_FAILED
// when it was not written whole.
inline int AutoBlockIRecordCopy(int output, const AutoBlockRecord *record) {
  return write(output, record, sizeof *record) == static_cast<ssize_t>(sizeof *record) ? AUTOBLOCK_VISIT_ON
                                                                                       : AUTOBLOCK_VISIT_FAILED;
}
