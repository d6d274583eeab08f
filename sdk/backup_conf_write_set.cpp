/*
 * Loads and writes single backup sets in a sectioned configuration file. BackupILoadSet fills the
 * hash from the old section or reports the set as new. BackupIWriteSet then appends a new set,
 * creating the file first if needed. Otherwise it rewrites the old section under the new name
 * after checking that a rename would not collide with another set.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backup_conf_internal.h"
#include "velt/backup.h"
#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/section.h"
#include "vlib/szhash.h"

namespace {

// 1 when a section header of path names name, 0 when none does, -1.
int SectionExists(const char *path, const char *name) {
  std::FILE *input = std::fopen(path, "re");
  // A missing file has no header that could name the set.
  if (input == nullptr) return errno == ENOENT ? 0 : -1;
  char *line = nullptr;
  size_t capacity = 0;
  int found = 0;
  // Stops at the first matching header.
  for (ssize_t length; found == 0 && (length = getline(&line, &capacity, input)) >= 0;) {
    char header[VELT_BACKUP_SET_NAME_SIZE];
    if (VLIBFileIsSection(line, static_cast<size_t>(length)) == 1 &&
        VELTShareParseSectionName(line, header, sizeof header) == 0) {
      // Strips any line break the parse kept, so the names compare exactly.
      header[std::strcspn(header, "\r\n")] = '\0';
      found = std::strcmp(header, name) == 0 ? 1 : 0;
    }
  }
  // A read error leaves the answer unknown, so -1.
  if (std::ferror(input) != 0) found = -1;
  std::free(line);
  std::fclose(input);
  return found;
}

// Creates an empty file with createMode when path is missing. Accepting EEXIST from O_EXCL covers
// another process creating the file between the stat and the open.
bool CreateWhenMissing(const BackupISetFile &file) {
  struct stat status {};
  if (stat(file.path, &status) == 0) return true;
  if (errno != ENOENT) {
    syslog(LOG_ERR, "%s:%d Failed to stat file [%s], errno=[%d/%m]", file.source, __LINE__, file.path, errno);
    VLIBErrSet(VLIB_ERR_STAT, file.source, __LINE__);
    return false;
  }
  int fd = open(file.path, O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_SYNC | O_CLOEXEC, file.createMode);
  if (fd < 0 && errno != EEXIST) {
    syslog(LOG_ERR, "%s:%d Failed to open file [%s], errno=[%d/%m]", file.source, __LINE__, file.path, errno);
    VLIBErrSet(VLIB_ERR_OPEN, file.source, __LINE__);
    return false;
  }
  if (fd >= 0) {
    // open's mode is masked by the umask; fchmod applies createMode exactly.
    fchmod(fd, file.createMode);
    close(fd);
  }
  return true;
}

}  // namespace

int BackupILoadSet(const BackupISetFile &file, const char *oldName, VLIBSZHASH **keys) {
  // No old name means a new set, with nothing to load.
  if (oldName == nullptr || oldName[0] == '\0') return 0;
  int count = VLIBFileGetSection(file.path, oldName, keys);
  // An open failure is taken as a missing file, so the set counts as new.
  if (count < 0 && VLIBErrGet() != VLIB_ERR_OPEN) return -1;
  // Only a section with at least one key counts as existing.
  return count > 0 ? 1 : 0;
}

int BackupIWriteSet(const BackupISetFile &file, bool existing, const char *oldName, const char *newName,
                    VLIBSZHASH *keys) {
  if (!existing) {
    if (!CreateWhenMissing(file)) return -1;
    if (ErrVLIBFileAddSection(file.path, newName, keys, kBackupKeyFormat) <= 0) {
      syslog(LOG_ERR, "%s:%d ErrVLIBFileAddSection() failed!! szFile=[%s], section=[%s], errno=[0x%04X]", file.source,
             __LINE__, file.path, newName, VLIBErrGet());
      return -1;
    }
    return 0;
  }
  // Renaming onto another set would leave two sections of one name.
  if (std::strcmp(oldName, newName) != 0) {
    // A -1 from the check also refuses the rename, but without setting a bad-parameter code.
    int taken = SectionExists(file.path, newName);
    if (taken != 0) {
      if (taken == 1) VLIBErrSet(VLIB_ERR_BAD_PARAMETER, file.source, __LINE__);
      syslog(LOG_ERR, "%s:%d set [%s] exists already, [%s] not renamed", file.source, __LINE__, newName, oldName);
      return -1;
    }
  }
  if (ErrVLIBFileSetSection(file.path, oldName, newName, keys, kBackupKeyFormat) < 0) {
    syslog(LOG_ERR,
           "%s:%d ErrVLIBFileSetSection() failed!! szFile=[%s], old_section=[%s], new_section=[%s], "
           "errno=[0x%04X]",
           file.source, __LINE__, file.path, oldName, newName, VLIBErrGet());
    return -1;
  }
  return 0;
}
