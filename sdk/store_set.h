// The rebuild every record-store cache of text files shares: under the
// store's rebuild lock, a complete store is built under a private prefix
// and moved over the live files, and the replaced files are marked
// deprecated so that processes holding them reopen.
#pragma once

#include <sys/types.h>

#include <functional>

#include "velt/bdb.h"

struct StoreSetFile {
  const char *suffix;
  int duplicates;
  mode_t mode;
};

struct StoreSetSpec {
  const StoreSetFile *files;
  int count;
  const char *lockName;
  int lockSeconds;
  // Whether the live store of prefix is complete and in step with its text
  // files (another process may just have rebuilt it).
  std::function<bool(const char *prefix)> liveIsFresh;
  // Fills the freshly created stores, in the order of files; 0 or -1.
  std::function<int(VELTBDB *const *stores)> build;
};

// Unless recheck finds the live store fresh, rebuilds it; 0 or -1.
int StoreSetRebuild(const StoreSetSpec &spec, const char *prefix, bool recheck);
// Removes the files of prefix.
void StoreSetRemoveFiles(const StoreSetSpec &spec, const char *prefix);
