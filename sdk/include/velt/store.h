// Helpers every record-store cache of a text file shares (users, groups,
// shares): the safety check of a store file, the completion mark, the
// rebuild lock, the sync stamp of the mirrored text file and the temporary
// file a dump writes.
#pragma once

#include <sys/types.h>

#include <cstdio>

#include "velt/bdb.h"

// The meta key that records the mirrored text file's identity (device and
// inode) and size beside its modification time ("#VELT@SYNC@TIME"), so that
// a rewrite within the same second is noticed.
inline constexpr const char VELT_BDB_KEY_SYNC_FILE[] = "#VELT@SYNC@FILE";
inline constexpr int VELT_BDB_KEY_SYNC_FILE_LENGTH = 15;

// 1 when the open store file is a regular file owned by root or by this
// process and not writable by others, else 0.
int VELTStoreFileIsSafe(VELTBDB *handle);
// 1 when the store carries its sync time, which a build records last and a
// failed change removes: only such a store may be used or dumped.
int VELTStoreIsComplete(VELTBDB *handle);
// Removes the completion mark of a store whose change failed half-way.
int VELTStoreMarkIncomplete(VELTBDB *handle);
// The mark of a change in progress: set and written to the file before the
// first record of a change, removed once the text files hold the change. A
// process killed in between leaves it, and the store is rebuilt from the
// text files instead of being used half-changed.
inline constexpr const char VELT_BDB_KEY_CHANGING[] = "#VELT@CHANGING";
inline constexpr int VELT_BDB_KEY_CHANGING_LENGTH = 14;
int VELTStoreChangeBegin(VELTBDB *handle);
int VELTStoreChangeEnd(VELTBDB *handle);
// 1 when a change was begun and not ended.
int VELTStoreIsChanging(VELTBDB *handle);
// Records the text file's modification time, identity and size.
int VELTStoreSyncStampSet(VELTBDB *handle, const char *textFile);
// 0 when the text file is as recorded, 1 when it changed or the store has
// no stamp, -1 when the text file cannot be stat'ed (EACCES 0x0300, ENOMEM
// 0x0200, ENOENT 0x0600, else 0x2700).
int VELTStoreSyncStampCheck(VELTBDB *handle, const char *textFile);
// Takes the exclusive rebuild lock "/tmp/lock/<name>", waiting up to
// seconds; the lock's descriptor, or -1 with 0x0400.
int VELTStoreRebuildLock(const char *name, int seconds);
void VELTStoreRebuildUnlock(int lock);
// Opens "<target>.tmp" afresh for a dump. A secret file gets mode 0600 and
// this process's owner; another keeps the target's owner and mode (0644
// when the target is missing). NULL with 0x0900.
FILE *VELTStoreTmpFileOpen(const char *target, int secret);
// The same under a temporary name of the caller's choice in the target's
// folder.
FILE *VELTStoreTmpFileOpenAt(const char *target, const char *path, int secret);
