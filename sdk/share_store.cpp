#include <fcntl.h>
#include <syslog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "share_internal.h"
#include "store_files.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

// Where a store file is built before it is moved into place:
// "/tmp/.db.veltshare.0957" is built as "/tmp/.db.veltshare.tmp".
std::string BuildingPath(const std::string &path) {
  const std::string suffix = ".0957";
  if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
    return path.substr(0, path.size() - suffix.size()) + ".tmp";
  return path + ".tmp";
}

bool LiveStoreIsFresh(const char *path) {
  VELTBDB *live = VELTBDbOpen(path, O_RDONLY, 0);
  if (live == nullptr) return false;
  VELTSHAREDB handle{live};
  bool fresh = ShareStoreDecide(&handle, path) == 0;
  VELTBDbClose(live);
  return fresh;
}

// Berkeley DB creates a file as "__db.<name>" in the same folder and renames
// it into place. A build killed in between leaves that name, and every later
// create of the file waits for it, a second a try, for a hundred tries.
std::string CreatingPath(const std::string &path) {
  size_t name = path.rfind('/') + 1;
  return path.substr(0, name) + "__db." + path.substr(name);
}

// A fresh store at building, filled from the Samba configuration; removed
// again when that fails.
int BuildStore(const std::string &building) {
  // Leftovers of an interrupted rebuild (the rebuild lock keeps out any
  // live one), or planted names.
  unlink(building.c_str());
  unlink(CreatingPath(building).c_str());
  VELTBDB *store = VELTBDbOpen(building.c_str(), O_RDWR | O_CREAT | O_EXCL, 0, 0644);
  if (store == nullptr || VELTBDbDeprecatedSet(store, 0) != 0) {
    syslog(LOG_ERR, "%s:%d VELTBDbOpen [%s] failed. velterr=0x%04X", kSource, __LINE__, building.c_str(), VLIBErrGet());
    if (store != nullptr) VELTBDbClose(store);
    unlink(building.c_str());
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  int result = -1;
  FILE *conf = fopen(VELT_SMB_CONF_FILE, "re");
  if (conf == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
  } else {
    VELTSHAREDB handle{store};
    result = VELTShareDBBuild(conf, &handle);
    fclose(conf);
  }
  // Every page must reach the file before it is moved into place.
  if (VELTBDbClose(store) != 0) result = -1;
  if (result != 0) unlink(building.c_str());
  return result;
}

}  // namespace

bool ShareStoreIsUsable(VELTSHAREDB *handle) {
  return VELTStoreFileIsSafe(handle->pShare) == 1 && VELTStoreIsComplete(handle->pShare) == 1 &&
         VELTStoreIsChanging(handle->pShare) == 0;
}

bool ShareStoreIsWritable(const char *path) {
  if (access(path, W_OK) != 0 && errno != ENOENT) return false;
  std::string folder(path, std::string(path).rfind('/') + 1);
  return access(folder.c_str(), W_OK) == 0;
}

int ShareStoreDecide(VELTSHAREDB *handle, const char *path) {
  int decision = StoreFileDecide(handle->pShare, path, kShareStoreSmallestFile);
  if (decision != 0) return decision;
  return VELTStoreSyncStampCheck(handle->pShare, VELT_SMB_CONF_FILE);
}

int ShareStoreRebuild(const char *path, bool recheck) {
  int lock = VELTStoreRebuildLock(kShareRebuildLock, kShareRebuildLockSeconds);
  if (lock < 0) return -1;
  int result = 0;
  if (!recheck || !LiveStoreIsFresh(path)) {
    std::string building = BuildingPath(path);
    result = BuildStore(building);
    if (result == 0) {
      VELTBDB *old = VELTBDbOpen(path, O_RDWR, 0);
      if (rename(building.c_str(), path) != 0) {
        int error = errno;
        syslog(LOG_ERR, "%s:%d rename(%s, %s) = (%d)/%m", kSource, __LINE__, building.c_str(), path, error);
        VLIBErrSet(error == EACCES ? VLIB_ERR_PERMISSION : VLIB_ERR_RENAME, kSource, __LINE__);
        unlink(building.c_str());
        result = -1;
      } else if (old != nullptr) {
        // Every process still holding the replaced file reopens.
        VELTBDbDeprecatedSet(old, 1);
      }
      if (old != nullptr) VELTBDbClose(old);
    }
  }
  VELTStoreRebuildUnlock(lock);
  return result;
}
