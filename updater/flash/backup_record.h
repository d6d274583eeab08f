// The records in the work folder that say what its saved copies are worth.
// The manifest, written once every copy was read back against its
// partition, names each copy with its length and CRC-32 and the partition's
// data length as its table gave it before the first write (a manifest of an
// older run has no data lengths); the flashing mark,
// written before the first erase, says that the flash may no longer hold
// what the copies hold. Both are written to a temporary file, flushed,
// fsynced and renamed into place, so a power cut leaves each whole or absent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velt/mtd.h"

inline constexpr const char *kBackupManifest = "manifest";
inline constexpr const char *kFlashingMark = "flashing";

// What the manifest holds of one saved copy.
struct SavedCopyRecord {
  int64_t length = 0;  // bytes of the copy: the whole partition
  uint32_t checksum = 0;
  int64_t dataLength = -1;  // the partition's data length, -1 when not recorded
};

// Reads the saved copy of every entry back against its partition and writes
// the manifest with each entry's data length. 0 or -1 (logged).
int UPDTWriteBackupManifest(const FISEntry *entries, int count);
// 1 when the manifest names every partition of names and the saved copy of
// each has the length and CRC-32 recorded for it (every copy is read
// whole), with their records in *vouched (in the order of names) when it is
// not null; else 0 (logged). A restore asks this of every copy it would
// write before it erases anything.
int UPDTBackupVouchesFor(const std::vector<std::string> &names, std::vector<SavedCopyRecord> *vouched);

// Writes the flashing mark. 0 or -1 (logged).
int UPDTMarkFlashingBegun(void);
// 1 when the work folder holds the flashing mark.
int UPDTFlashingBegun(void);
// Removes the flashing mark (none is fine). 0 or -1 (logged).
int UPDTClearFlashingMark(void);
// Removes the work folder "b@ckup" of the patch folder, its flashing mark
// first, so that a folder the command cannot remove never makes a later run
// put an old backup back; 0 or -1.
int UPDTRemoveWorkFolder(void);
