#include <fcntl.h>
#include <syslog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "group_store_internal.h"
#include "velt/store.h"
#include "vlib/error.h"

int GroupStoreOpenExisting(const char *prefix, VELTGROUPDB **handle) {
  auto *opened = static_cast<VELTGROUPDB *>(calloc(1, sizeof(VELTGROUPDB)));
  if (opened == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, __FILE_NAME__, __LINE__);
    return -1;
  }
  int flags = GroupStoreIsWritable(prefix) ? O_RDWR : O_RDONLY;
  for (const GroupStoreFile &file : kGroupStoreFiles) {
    std::string path = std::string(prefix) + file.suffix;
    opened->*file.member = VELTBDbOpen(path.c_str(), flags, file.duplicates);
    if (opened->*file.member == nullptr) {
      VELTGroupDBClose(opened);
      return -1;
    }
  }
  *handle = opened;
  return 0;
}

bool GroupStoreIsUsable(VELTGROUPDB *handle) {
  for (const GroupStoreFile &file : kGroupStoreFiles)
    if (VELTStoreFileIsSafe(handle->*file.member) != 1) return false;
  return GroupStoreIsComplete(handle) && VELTStoreIsChanging(handle->pGRPName) == 0;
}

bool GroupStoreIsComplete(VELTGROUPDB *handle) {
  for (const GroupStoreFile &file : kGroupStoreFiles)
    if (VELTStoreIsComplete(handle->*file.member) != 1) return false;
  return true;
}

bool GroupStoreIsWritable(const char *prefix) {
  for (const GroupStoreFile &file : kGroupStoreFiles) {
    std::string path = std::string(prefix) + file.suffix;
    if (access(path.c_str(), W_OK) != 0 && errno != ENOENT) return false;
  }
  std::string folder(prefix, std::string(prefix).rfind('/') + 1);
  return access(folder.c_str(), W_OK) == 0;
}

int GroupStoreDecide(VELTGROUPDB *handle, const char *prefix) {
  for (const GroupStoreFile &file : kGroupStoreFiles) {
    std::string path = std::string(prefix) + file.suffix;
    VELTBDB *store = handle->*file.member;
    struct stat live {
    }, held{};
    if (stat(path.c_str(), &live) != 0) {
      syslog(LOG_ERR, "%s:%d stat(%s) failed, so rebuild db. (errno=%s)", __FILE_NAME__, __LINE__, path.c_str(),
             strerror(errno));
      return 1;
    }
    if (live.st_size < kGroupStoreSmallestFile) {
      syslog(LOG_ERR, "%s:%d st_size(%s)=%llu, so rebuild db.", __FILE_NAME__, __LINE__, path.c_str(),
             static_cast<unsigned long long>(live.st_size));
      return 1;
    }
    if (VELTStoreFileIsSafe(store) != 1 || VELTStoreIsComplete(store) != 1 || VELTStoreIsChanging(store) == 1) return 1;
    // A file replaced by another process's rebuild: the handle reopens.
    if (fstat(store->db->fd(store->db), &held) != 0 || held.st_ino != live.st_ino || held.st_dev != live.st_dev)
      return 2;
    int deprecated = VELTBDbDeprecatedGet(store);
    if (deprecated == 1) return 2;
    if (deprecated != 0) return -1;
  }
  // The name store mirrors "/etc/group" (the id store follows it), the
  // description store "/etc/group_desc".
  for (const GroupStoreFile &file : kGroupStoreFiles) {
    if (file.member == &VELTGROUPDB::pGRPGID) continue;
    int changed = VELTStoreSyncStampCheck(handle->*file.member, file.textFile);
    if (changed != 0) return changed;
  }
  return 0;
}

void GroupStoreMarkIncomplete(VELTGROUPDB *handle) {
  for (const GroupStoreFile &file : kGroupStoreFiles) VELTStoreMarkIncomplete(handle->*file.member);
}

int GroupStoreSyncAll(VELTGROUPDB *handle) {
  for (const GroupStoreFile &file : kGroupStoreFiles)
    if (VELTBDbSync(handle->*file.member) != 0) return -1;
  return 0;
}

int GroupLargestGid(VELTGROUPDB *handle) {
  if (VELTBDbCursorSetType(handle->pGRPGID, VELT_BDB_LAST) != 0) {
    VLIBErrSet(VLIB_ERR_CONVERSION, __FILE_NAME__, __LINE__);
    return -1;
  }
  void *key = nullptr, *value = nullptr;
  int keySize = 0, valueSize = 0, gid = -1;
  int read = VELTBDbCursorGet(handle->pGRPGID, 1, &key, &keySize, &value, &valueSize);
  if (read == 0) gid = atoi(static_cast<char *>(key));
  free(key);
  free(value);
  VELTBDbCursorSetType(handle->pGRPGID, VELT_BDB_NEXT);
  if (read != 0) VLIBErrSet(VLIB_ERR_CURSOR, __FILE_NAME__, __LINE__);
  return gid;
}
