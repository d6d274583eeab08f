#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "user_store_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

namespace {

// Whether the live store of prefix is complete and in step with the text
// files (another process may just have rebuilt it).
bool LiveStoreIsFresh(const char *prefix) {
  VELTUSERDB *live = nullptr;
  if (UserStoreOpenExisting(prefix, &live) != 0) return false;
  bool fresh = UserStoreDecide(live, prefix) == 0;
  VELTUserDBClose(live);
  return fresh;
}

// Creates the five files of a private prefix and builds them from the text
// files; the files are removed again when that fails.
int BuildPrivateStore(const std::string &building) {
  UserStoreRemoveFiles(building.c_str());
  auto *fresh = static_cast<VELTUSERDB *>(calloc(1, sizeof(VELTUSERDB)));
  if (fresh == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, __FILE_NAME__, __LINE__);
    return -1;
  }
  int result = 0;
  for (const UserStoreFile &file : kUserStoreFiles) {
    std::string path = building + file.suffix;
    VELTBDB *store = VELTBDbOpen(path.c_str(), O_RDWR | O_CREAT, file.duplicates, file.mode);
    fresh->*file.member = store;
    if (store == nullptr || VELTBDbDeprecatedSet(store, 0) != 0) {
      syslog(LOG_ERR, "%s:%d VELTBDbOpen [%s] failed. velterr=0x%04X", __FILE_NAME__, __LINE__, path.c_str(),
             VLIBErrGet());
      result = -1;
      break;
    }
  }
  if (result == 0) result = VELTUserDBBuild(fresh);
  // Every page must reach the files before they are moved into place.
  for (const UserStoreFile &file : kUserStoreFiles) {
    VELTBDB *store = fresh->*file.member;
    if (store != nullptr && VELTBDbClose(store) != 0) result = -1;
  }
  free(fresh);
  if (result != 0) UserStoreRemoveFiles(building.c_str());
  return result;
}

// Moves the private files over the live ones and marks the replaced files
// deprecated, so that processes holding them reopen.
int SwapIntoPlace(const std::string &building, const char *prefix) {
  VELTBDB *old[5] = {};
  for (int i = 0; i < 5; ++i) {
    std::string live = std::string(prefix) + kUserStoreFiles[i].suffix;
    old[i] = VELTBDbOpen(live.c_str(), O_RDWR, kUserStoreFiles[i].duplicates);
  }
  int result = 0;
  for (const UserStoreFile &file : kUserStoreFiles) {
    std::string from = building + file.suffix, to = std::string(prefix) + file.suffix;
    if (rename(from.c_str(), to.c_str()) != 0) {
      int error = errno;
      syslog(LOG_ERR, "%s:%d rename(%s, %s) = (%d)/%m", __FILE_NAME__, __LINE__, from.c_str(), to.c_str(), error);
      VLIBErrSet(error == EACCES ? VLIB_ERR_PERMISSION : VLIB_ERR_RENAME, __FILE_NAME__, __LINE__);
      result = -1;
      break;
    }
  }
  for (VELTBDB *store : old) {
    if (store == nullptr) continue;
    VELTBDbDeprecatedSet(store, 1);
    VELTBDbClose(store);
  }
  if (result != 0) UserStoreRemoveFiles(building.c_str());
  return result;
}

}  // namespace

int UserStoreRebuild(const char *prefix, bool recheck) {
  int lock = VELTStoreRebuildLock(kUserRebuildLock, kUserRebuildLockSeconds);
  if (lock < 0) return -1;
  int result = 0;
  if (!recheck || !LiveStoreIsFresh(prefix)) {
    // A folder only this process can enter: nothing planted under a known
    // name can redirect the files the build creates.
    std::string folder = std::string(prefix) + ".build.XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
      VLIBErrSet(VLIB_ERR_OPEN, __FILE_NAME__, __LINE__);
      result = -1;
    } else {
      std::string building = folder + "/store";
      result = BuildPrivateStore(building);
      if (result == 0) result = SwapIntoPlace(building, prefix);
      rmdir(folder.c_str());
    }
  }
  VELTStoreRebuildUnlock(lock);
  return result;
}
