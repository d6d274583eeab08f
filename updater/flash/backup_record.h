// The records in the work folder that say what its saved copies are worth.
// The manifest, written once every copy was read back against its
// partition, names each copy with its length and CRC-32 and the partition's
// data length as its table gave it before the first write, and ends with
// the CRC-32 of everything before its last line (manifest_text.h has its
// forms); the flashing mark, written before the first erase, says that the
// flash may no longer hold what the copies hold. Both are written to a
// temporary file, flushed, fsynced and renamed into place, so a power cut
// leaves each whole or absent.
#pragma once

#include <string>
#include <vector>

#include "manifest_text.h"
#include "velt/mtd.h"

inline constexpr const char *kBackupManifest = "manifest";
inline constexpr const char *kFlashingMark = "flashing";

// Reads the saved copy of every entry back against its partition and writes
// the manifest with each entry's data length. 0 or -1 (logged).
int UPDTWriteBackupManifest(const FISEntry *entries, int count);
// 1 when the manifest reads whole and checked, names every partition of
// names, and the saved copy of each has the length and CRC-32 recorded for
// it (every copy is read whole); else 0 (logged). A restore asks this of
// every copy it would write before it erases anything.
int UPDTBackupVouchesFor(const std::vector<std::string> &names);
// The same for a restore that writes the recorded data lengths back (the
// single chip): the manifest must also name each partition once, and, in the
// form without the check line, give none a data length past its copy's
// length. The records of names, in their order, go into vouched, a data
// length past its copy's length taken as the copy's (logged).
int UPDTBackupVouchesForDataLengths(const std::vector<std::string> &names, std::vector<SavedCopyRecord> &vouched);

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
