// The process's table of lock files, shared by the lock functions.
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
