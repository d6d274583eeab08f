#include <fcntl.h>
#include <syslog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "user_store_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

int UserStoreOpenExisting(const char *prefix, VELTUSERDB **handle) {
  auto *opened = static_cast<VELTUSERDB *>(calloc(1, sizeof(VELTUSERDB)));
  if (opened == nullptr) {
    syslog(LOG_ERR, "%s:%d errno=%d/%m, malloc failed", __FILE_NAME__, __LINE__, errno);
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, __FILE_NAME__, __LINE__);
    return -1;
  }
  int flags = UserStoreIsWritable(prefix) ? O_RDWR : O_RDONLY;
  for (const UserStoreFile &file : kUserStoreFiles) {
    std::string path = std::string(prefix) + file.suffix;
    opened->*file.member = VELTBDbOpen(path.c_str(), flags, file.duplicates, file.mode);
    if (opened->*file.member == nullptr) {
      VELTUserDBClose(opened);
      return -1;
    }
  }
  *handle = opened;
  return 0;
}

bool UserStoreIsUsable(VELTUSERDB *handle) {
  for (const UserStoreFile &file : kUserStoreFiles) {
    VELTBDB *store = handle->*file.member;
    if (VELTStoreFileIsSafe(store) != 1 || VELTStoreIsComplete(store) != 1) return false;
  }
  return VELTStoreIsChanging(handle->pPWDName) == 0;
}

bool UserStoreIsWritable(const char *prefix) {
  for (const UserStoreFile &file : kUserStoreFiles) {
    std::string path = std::string(prefix) + file.suffix;
    if (access(path.c_str(), W_OK) != 0 && errno != ENOENT) return false;
  }
  std::string folder(prefix, std::string(prefix).rfind('/') + 1);
  return access(folder.c_str(), W_OK) == 0;
}

int UserStoreDecide(VELTUSERDB *handle, const char *prefix) {
  for (const UserStoreFile &file : kUserStoreFiles) {
    std::string path = std::string(prefix) + file.suffix;
    VELTBDB *store = handle->*file.member;
    struct stat live {
    }, held{};
    if (stat(path.c_str(), &live) != 0) {
      syslog(LOG_ERR, "%s:%d stat(%s) failed, so rebuild db. (errno=%s)", __FILE_NAME__, __LINE__, path.c_str(),
             strerror(errno));
      return 1;
    }
    if (live.st_size < kUserStoreSmallestFile) {
      syslog(LOG_ERR, "%s:%d st_size(%s)=%llu, so rebuild db.", __FILE_NAME__, __LINE__, path.c_str(),
             static_cast<unsigned long long>(live.st_size));
      return 1;
    }
    if (VELTStoreFileIsSafe(store) != 1 || VELTStoreIsComplete(store) != 1 || VELTStoreIsChanging(store) == 1) return 1;
    // A file replaced by another process's rebuild: its handle reopens,
    // whether or not this process still sees the old file's mark.
    if (fstat(store->db->fd(store->db), &held) != 0 || held.st_ino != live.st_ino || held.st_dev != live.st_dev)
      return 2;
    int deprecated = VELTBDbDeprecatedGet(store);
    if (deprecated == 1) return 2;
    if (deprecated != 0) return -1;
  }
  // The name store mirrors "/etc/passwd"; the uid store follows it.
  for (const UserStoreFile &file : kUserStoreFiles) {
    if (file.member == &VELTUSERDB::pPWDUID) continue;
    int changed = VELTStoreSyncStampCheck(handle->*file.member, file.textFile);
    if (changed != 0) return changed;
  }
  return 0;
}

void UserStoreMarkIncomplete(VELTUSERDB *handle) {
  for (const UserStoreFile &file : kUserStoreFiles) VELTStoreMarkIncomplete(handle->*file.member);
}

int UserStoreDeleteKey(VELTBDB *store, const char *key, int keyLength) {
  if (VELTBDbDelete(store, key, keyLength) == 0) return 0;
  return VLIBErrGet() == VLIB_ERR_NOT_FOUND ? 0 : -1;
}

bool UserStoreIsComplete(VELTUSERDB *handle) {
  for (const UserStoreFile &file : kUserStoreFiles)
    if (VELTStoreIsComplete(handle->*file.member) != 1) return false;
  return true;
}

int UserStoreSyncAll(VELTUSERDB *handle) {
  for (const UserStoreFile &file : kUserStoreFiles)
    if (VELTBDbSync(handle->*file.member) != 0) return -1;
  return 0;
}
