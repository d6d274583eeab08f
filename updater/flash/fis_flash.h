// Flashing of the partitions of a RedBoot FIS layout: backup of every
// partition into the work folder, writing of each planned partition with
// unlock, erase, write and read-back (up to three tries), the rollback from
// the saved copies, and the repair of the FIS directory of one old build.
#pragma once

#include <cstdint>

#include "velt/mtd.h"

// Bytes to write and read back in all, and done so far (progress).
extern int64_t gTotalBytes;
extern int64_t gDoneBytes;

// The built-in FIS directory of the old build that needs repair.
inline constexpr int kRecoveredFISEntries = 6;
extern const FISEntry FISDirTable_808QPlus_V284[kRecoveredFISEntries];

int UPDTBackupOldPartition(const FISEntry *entries, int count);
int UPDTDoPatch(const FISEntry *entries, int count);
// entries: the directory as read before flashing.
int UPDTRollBack(const FISEntry *entries, int count);
int UPDTCopyFile(const char *imagePath, const char *devicePath, int64_t length, int chunkSize);
int UPDTVerifyFile(const char *imagePath, const char *devicePath, int64_t length, int chunkSize);
int RecoverFISDirTable_808QPlus_V284(void);
// Puts back the FIS directory as it was before RecoverFISDirTable_808QPlus_V284
// rewrote it; does nothing when no repair ran. 0 or -1.
int UPDTRestoreRepairedFISDir(void);
// Before an update reads the directory: when the work folder holds the
// flashing mark of an interrupted update, puts its saved partitions back
// (the directory first, each read back) and removes the work folder. Returns
// the result code to stop with: 0 to go on; 15 for a group update, or a
// backup that its manifest does not vouch for (nothing touched); 20 when
// some partition did not come back (everything kept).
int UPDTResumeInterruptedUpdate(void);
// lock 1 locks, any other value unlocks every partition of gDevMap but
// "RedBoot Config" and "FIS Directory".
int UPDTLockAll(int lock);
