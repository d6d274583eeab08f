/*
 * Rebuilds the files a StoreSetSpec lists, under the spec's rebuild lock, unless a recheck finds
 * the live store fresh. The files are created inside a new mkdtemp folder, filled by spec.build
 * and closed, then renamed one by one over the live files. Handles to the live files, opened
 * before the renames, are marked deprecated so other holders reopen. When the build or a rename
 * fails, the files left in the private folder are removed.
 */
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "store_set.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Creates the files of a private prefix and builds them; the files are
// removed again when that fails.
int BuildPrivateStore(const StoreSetSpec &spec, const std::string &building) {
  StoreSetRemoveFiles(spec, building.c_str());
  // Entries stay null past a failed open, so the close loop skips them.
  std::vector<VELTBDB *> stores(static_cast<size_t>(spec.count), nullptr);
  int result = 0;
  for (int i = 0; i < spec.count; ++i) {
    std::string path = building + spec.files[i].suffix;
    stores[i] = VELTBDbOpen(path.c_str(), O_RDWR | O_CREAT, spec.files[i].duplicates, spec.files[i].mode);
    // A file that cannot take deprecated 0 counts as a failed open.
    if (stores[i] == nullptr || VELTBDbDeprecatedSet(stores[i], 0) != 0) {
      syslog(LOG_ERR, "%s:%d VELTBDbOpen [%s] failed. velterr=0x%04X", kSource, __LINE__, path.c_str(), VLIBErrGet());
      result = -1;
      break;
    }
  }
  // build runs only when every file opened, and sees them in the order of spec.files.
  if (result == 0) result = spec.build(stores.data());
  // Every page must reach the files before they are moved into place.
  for (VELTBDB *store : stores)
    if (store != nullptr && VELTBDbClose(store) != 0) result = -1;
  if (result != 0) StoreSetRemoveFiles(spec, building.c_str());
  return result;
}

// The live files are opened before any rename, so each handle still refers to the file being
// replaced and can mark it afterwards.
int SwapIntoPlace(const StoreSetSpec &spec, const std::string &building, const char *prefix) {
  std::vector<VELTBDB *> old;
  for (int i = 0; i < spec.count; ++i) {
    std::string live = std::string(prefix) + spec.files[i].suffix;
    old.push_back(VELTBDbOpen(live.c_str(), O_RDWR, spec.files[i].duplicates));
  }
  int result = 0;
  for (int i = 0; i < spec.count; ++i) {
    std::string from = building + spec.files[i].suffix, to = std::string(prefix) + spec.files[i].suffix;
    if (rename(from.c_str(), to.c_str()) != 0) {
      int error = errno;
      syslog(LOG_ERR, "%s:%d rename(%s, %s) = (%d)/%m", kSource, __LINE__, from.c_str(), to.c_str(), error);
      VLIBErrSet(error == EACCES ? VLIB_ERR_PERMISSION : VLIB_ERR_RENAME, kSource, __LINE__);
      result = -1;
      break;
    }
  }
  for (VELTBDB *store : old) {
    if (store == nullptr) continue;
    // Marked even when a rename failed; a null handle, where no live file existed, is skipped.
    VELTBDbDeprecatedSet(store, 1);
    VELTBDbClose(store);
  }
  // Files already renamed are no longer under the private prefix, so only the rest are unlinked.
  if (result != 0) StoreSetRemoveFiles(spec, building.c_str());
  return result;
}

}  // namespace

void StoreSetRemoveFiles(const StoreSetSpec &spec, const char *prefix) {
  for (int i = 0; i < spec.count; ++i) unlink((std::string(prefix) + spec.files[i].suffix).c_str());
}

int StoreSetRebuild(const StoreSetSpec &spec, const char *prefix, bool recheck) {
  int lock = VELTStoreRebuildLock(spec.lockName, spec.lockSeconds);
  if (lock < 0) return -1;
  int result = 0;
  // With recheck, another process may have rebuilt while this one waited for the lock; a fresh
  // live store skips the build and returns 0.
  if (!recheck || !spec.liveIsFresh(prefix)) {
    // A folder only this process can enter: nothing planted under a known
    // name can redirect the files the build creates.
    std::string folder = std::string(prefix) + ".build.XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so folder then holds the real name used below.
    if (mkdtemp(folder.data()) == nullptr) {
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      result = -1;
    } else {
      std::string building = folder + "/store";
      result = BuildPrivateStore(spec, building);
      if (result == 0) result = SwapIntoPlace(spec, building, prefix);
      // rmdir succeeds only on an empty folder, as after a swap or a cleaned-up failure.
      rmdir(folder.c_str());
    }
  }
  VELTStoreRebuildUnlock(lock);
  return result;
}
