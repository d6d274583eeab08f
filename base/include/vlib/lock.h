// Cross-process locks of the appliance's shared resources: one lock file per
// resource under "/tmp/lock/", locked with flock. A request is the resource
// bits or-ed with the flock operation (shared or exclusive, non-blocking).
// Within one process the locks nest per resource.
#pragma once

enum : int {
  VLIB_LOCK_SHARED = 5,     // LOCK_SH | LOCK_NB
  VLIB_LOCK_EXCLUSIVE = 6,  // LOCK_EX | LOCK_NB
  VLIB_LOCK_MODE_MASK = 0xF,

  VLIB_LOCK_PW = 0x10,
  VLIB_LOCK_GR = 0x20,
  VLIB_LOCK_SMB = 0x40,
  VLIB_LOCK_RC = 0x80,
  VLIB_LOCK_HOST = 0x100,
  VLIB_LOCK_EXPORTS = 0x200,
  VLIB_LOCK_NW = 0x400,
  VLIB_LOCK_VELTINFO = 0x800,
  VLIB_LOCK_APPLE = 0x1000,
  VLIB_LOCK_SNMP = 0x2000,
  VLIB_LOCK_WIN = 0x4000,
  VLIB_LOCK_TAPEBKP = 0x8000,
  VLIB_LOCK_CONNECT = 0x10000,
  VLIB_LOCK_USBIDMAP = 0x20000,
  VLIB_LOCK_DUSERUID = 0x40000,
  VLIB_LOCK_DUSERGID = 0x80000,
  VLIB_LOCK_FSTAB = 0x100000,
  VLIB_LOCK_HOTSWAP = 0x200000,
};

// Folder of the lock files.
inline constexpr const char *VLIB_LOCK_FOLDER = "/tmp/lock/";

// Takes every lock named in request (bits | VLIB_LOCK_SHARED or
// VLIB_LOCK_EXCLUSIVE), polling every 50 ms for up to seconds. 0 when all
// are held; -1 with 0x0400 on a time-out or when an exclusive lock is asked
// while this process holds it shared (that fails at once). A failed call
// leaves the locks of this process as they were.
int ErrVLIBFileLock(int request, int seconds);
// Releases one nesting level of every held lock whose bit is given (the low
// four bits are ignored). 0, or -1 when an unlock (0x0500) or close failed.
int VLIBFileUnlock(int bits);
// Makes sure the lock folder and every lock file exist. 0, or -1 with 0x0C00
// (folder missing and not creatable, or not a root-owned folder closed to
// others) or 0x0900 (a lock file cannot be made or is not a regular file).
int VLIBFileLockCheckDir();
// Closes every lock file without unlocking and forgets all nesting counts
// (for a forked child before it runs another program).
int VLIBFileLockCloseAll();
