/*
 * Opens, checks, marks and syncs the five-file user store by walking kUserStoreFiles. Each file's
 * handle field is reached through its member pointer, so every operation visits the files in the
 * table's order. Decide first checks the files themselves, then their sync stamps against the text
 * files.
 */
#include <fcntl.h>
#include <syslog.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "bdb_internal.h"
#include "user_store_internal.h"
#include "store_files.h"
#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int UserStoreOpenExisting(const char *prefix, VELTUSERDB **handle) {
  auto *opened = static_cast<VELTUSERDB *>(calloc(1, sizeof(VELTUSERDB)));
  if (opened == nullptr) {
    syslog(LOG_ERR, "%s:%d errno=%d/%m, malloc failed", kSource, __LINE__, errno);
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  // A prefix this process cannot write is opened read-only.
  int flags = UserStoreIsWritable(prefix) ? O_RDWR : O_RDONLY;
  for (const UserStoreFile &file : kUserStoreFiles) {
    std::string path = std::string(prefix) + file.suffix;
    opened->*file.member = VELTBDbOpen(path.c_str(), flags, file.duplicates, file.mode);
    // The handle is closed with the files opened so far; calloc left the others null.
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
  // An unfinished change marked on the name store makes the whole store unusable.
  return VELTStoreIsChanging(handle->pPWDName) == 0;
}

bool UserStoreIsWritable(const char *prefix) { return StoreFilesAreWritable(prefix, kUserStoreFiles); }

int UserStoreDecide(VELTUSERDB *handle, const char *prefix) {
  for (const UserStoreFile &file : kUserStoreFiles) {
    // The first nonzero decision of any file wins; stamps are checked only when all files pass.
    int decision = StoreFileDecide(handle->*file.member, std::string(prefix) + file.suffix, kUserStoreSmallestFile);
    if (decision != 0) return decision;
  }
  // The name store mirrors "/etc/passwd"; the uid store follows it.
  for (const UserStoreFile &file : kUserStoreFiles) {
    // The uid store shares the passwd text file with the name store and is not stamp-checked.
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
  return BDbDeleteIfStored(store, key, keyLength) < 0 ? -1 : 0;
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
