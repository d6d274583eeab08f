/*
 * Converts network backup sets in two passes. First, each set's stored configuration is rewritten
 * so that it backs up the share named after the set. Then, in every entry under
 * /var/services/NetBackup, configbackup.dss is moved into an @app subfolder, which is made when
 * missing. ConvertNetBackupConfig runs both passes, and the second pass runs even when the first
 * fails. Symbolic links at the set or @app level are logged and skipped.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <syslog.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "migration_steps.h"
#include "shell_command.h"
#include "velt/backup.h"
#include "vlib/error.h"
#include "vlib/str.h"

namespace {

constexpr const char *kNetBackupFolder = "/var/services/NetBackup";
constexpr size_t kPathSize = 1024;
constexpr size_t kCommandSize = 4096;

bool IsSymbolicLink(const char *path) {
  struct stat status {};
  return lstat(path, &status) == 0 && S_ISLNK(status.st_mode);
}

// The set's "@app" folder, made when missing. False when the entry is to be
// skipped: the folder cannot be had, or it is a symbolic link that would
// carry the move out of the set.
bool AppFolderReady(const char *appFolder) {
  struct stat status {};
  if (lstat(appFolder, &status) == 0) {
    if (!S_ISLNK(status.st_mode)) return true;
    syslog(LOG_ERR, "%s:%d Skipped a symbolic link [%s]", "updater", __LINE__, appFolder);
    return false;
  }
  if (errno != ENOENT) {
    syslog(LOG_ERR, "%s:%d Failed to stat [%s], errno=[%d/%m]", "updater", __LINE__, appFolder, errno);
    return false;
  }
  // The mode is set again by chmod because the umask narrows mkdir's mode. A failed chmod is
  // logged, but the folder is still used.
  if (mkdir(appFolder, 0777) != 0) {
    syslog(LOG_ERR, "%s:%d Failed to mkdir!! szPath=[%s], errno=[%d/%m]", "updater", __LINE__, appFolder, errno);
    return false;
  }
  if (chmod(appFolder, 0777) != 0)
    syslog(LOG_ERR, "%s:%d Failed to chmod!! szPath=[%s], errno=[%d/%m]", "updater", __LINE__, appFolder, errno);
  return true;
}

void MoveSetConfigBackup(const char *setName) {
  std::string setFolder = std::string(kNetBackupFolder) + "/" + setName;
  std::string backup = setFolder + "/configbackup.dss";
  std::string appFolder = setFolder + "/@app";
  std::string target = appFolder + "/configbackup.dss";
  // The target is the longest of the four paths, so this one check bounds all of them. An entry
  // whose target needs 1024 or more bytes is skipped without a log.
  if (target.size() >= kPathSize) return;
  if (IsSymbolicLink(setFolder.c_str())) {
    syslog(LOG_ERR, "%s:%d Skipped a symbolic link [%s]", "updater", __LINE__, setFolder.c_str());
    return;
  }
  struct stat status {};
  // When there is no configbackup.dss, or the entry is not a folder, nothing is moved and no @app
  // folder is made.
  if (stat(backup.c_str(), &status) != 0) return;
  if (!AppFolderReady(appFolder.c_str())) return;
  char command[kCommandSize];
  // Both paths are shell-quoted. The mv runs only when UPDTFormatCommand returns 0, and its exit
  // status is not checked.
  if (UPDTFormatCommand(command, sizeof command, "mv %s %s", ShellQuoted(backup).c_str(),
                        ShellQuoted(target).c_str()) == 0)
    std::system(command);
}

}  // namespace

void MoveNetBackupConfigBackup(void) {
  DIR *folder = opendir(kNetBackupFolder);
  if (folder == nullptr) return;
  while (const dirent *entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    MoveSetConfigBackup(entry->d_name);
  }
  closedir(folder);
}

void ConvertNetBackupConfig(void) {
  void **records = nullptr;
  int count = VELTBackupConfGetAll(&records, BACKUP_TYPE_NETBKP);
  if (count < 0) {
    syslog(LOG_ERR, "%s:%d VELTBackupConfGetAll() failed!! bkptype=[BACKUP_TYPE_NETBKP], velterr=[0x%04X]", "updater",
           __LINE__, VLIBErrGet());
  } else {
    // Each record is copied by value, so the share field is changed on the local copy before it is
    // written back by name.
    auto **sets = reinterpret_cast<VELTNETBKPCONF **>(records);
    for (int i = 0; i < count; ++i) {
      // Each set now backs up the folder named after it.
      VELTNETBKPCONF set = *sets[i];
      set.bkp_shares = set.set_name;
      if (VELTNetBkpConfSetOne(set.set_name, &set) < 0)
        syslog(LOG_ERR, "%s:%d VELTNetBkpConfSetOne() failed!! szOldBkpset=[%s], velterr=[0x%04X]", "updater", __LINE__,
               set.set_name, VLIBErrGet());
    }
    // Freed only when the enumeration succeeded, since a negative count leaves nothing to free.
    NetBkpConfArrayFree(sets, count);
  }
  MoveNetBackupConfigBackup();
}
