// Checks of their live files that the record-store caches of text files
// (the user, group and share stores) make, whatever table lists the files.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "velt/bdb.h"

// What one live file of a store asks for: 0 nothing so far, 1 a rebuild
// (missing, smaller than smallest, unsafe, incomplete or in mid-change), 2 a
// reopen (replaced by another process's rebuild, or marked deprecated), -1
// an error.
int StoreFileDecide(VELTBDB *store, const std::string &path, off_t smallest);

// Whether the store of prefix may be written: each of its files that
// exists, and the folder they live in. files: a table whose entries name
// their suffix.
template <typename StoreFiles>
bool StoreFilesAreWritable(const char *prefix, const StoreFiles &files) {
  for (const auto &file : files) {
    std::string path = std::string(prefix) + file.suffix;
    if (access(path.c_str(), W_OK) != 0 && errno != ENOENT) return false;
  }
  std::string folder(prefix, std::string(prefix).rfind('/') + 1);
  return access(folder.c_str(), W_OK) == 0;
}
