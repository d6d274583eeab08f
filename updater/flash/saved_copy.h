// Saved copies of partitions in the work folder: made with "/bin/dd" and
// only trusted once read back against the partition they came from.
#pragma once

#include <cstdint>
#include <string>

// Compares the file copy with the partition on device, both to their end.
// 0 when they hold the same bytes, with the copy's length and CRC-32 in
// *length and *checksum (either may be null); -1 otherwise (logged under
// caller).
int UPDTCompareSavedCopy(const char *caller, const std::string &copy, const char *device, int64_t *length,
                         uint32_t *checksum);

// Copies the partition on device into copy and reads it back. 0, or -1
// (logged under caller) when the copy cannot be made, differs from the
// partition or holds fewer than needed bytes.
int UPDTSavePartitionCopy(const char *caller, const char *device, const std::string &copy, int64_t needed);
