// The process's table of lock files and the way lock files are opened,
// shared by the lock functions.
#pragma once

#include <span>

struct VLIBLOCKROW {
  const char *path;
  int bit;
  int fd;     // the open lock file while this process holds the lock, else -1
  int count;  // nesting count of this process
  int mode;   // VLIB_LOCK_SHARED or VLIB_LOCK_EXCLUSIVE of the first taking
};

// The rows in the order locks are always taken.
std::span<VLIBLOCKROW> VLIBILockTable();

// Opens a lock file read-only for flock (read access is all a lock needs, so
// processes without root can use the files root made): never through a
// link, never anything but a regular file. With create, a missing file is
// made without truncating an existing one. The descriptor, or -1.
int VLIBILockFileOpen(const char *path, bool create);
