#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "lock_table.h"
#include "vlib/error.h"
#include "vlib/lock.h"

constexpr const char *kSource = "file_lock_check_dir";

namespace {

// Every program of the appliance trusts the lock files under this folder, so
// it must be a real folder that only root can change.
bool lockFolderIsTrusted(const std::string &folder) {
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == 0 && (info.st_mode & S_IWOTH) == 0;
}

// Creates a missing lock file; an existing entry must be a regular file.
bool ensureLockFile(const char *path) {
  int fd = VLIBILockFileOpen(path, true);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

int VLIBFileLockCheckDir() {
  std::string folder(VLIB_LOCK_FOLDER);
  folder.pop_back();  // lstat the folder itself, not what a trailing "/" resolves
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0) {
    // Another process may make the folder at the same moment: that folder
    // is as good as ours once the trust check below has passed.
    bool made = errno == ENOENT && mkdir(folder.c_str(), 0700) == 0;
    bool madeElsewhere = !made && errno == EEXIST;
    if (!madeElsewhere && (!made || chmod(folder.c_str(), 0755) != 0)) {
      VLIBErrSet(VLIB_ERR_LOCK_FOLDER, kSource, __LINE__);
      return -1;
    }
  }
  if (!lockFolderIsTrusted(folder)) {
    VLIBErrSet(VLIB_ERR_LOCK_FOLDER, kSource, __LINE__);
    return -1;
  }
  for (const VLIBLOCKROW &row : VLIBILockTable()) {
    if (!ensureLockFile(row.path)) {
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      return -1;
    }
  }
  return 0;
}
