/*
 * Creates a fresh write-only file at path to later replace target. A secret file gets mode 0600;
 * otherwise it gets target's owner and permission bits, or 0644 when target is absent. The result
 * is a stdio stream, or null with an open error after path is removed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "velt/store.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

FILE *VELTStoreTmpFileOpenAt(const char *target, const char *path, int secret) {
  // A leftover (or anything planted under the name) is replaced, never
  // followed.
  unlink(path);
  struct stat targetStatus {};
  bool targetExists = stat(target, &targetStatus) == 0;
  mode_t mode = secret ? 0600 : targetExists ? (targetStatus.st_mode & 07777) : 0644;
  // The file starts at 0600; any wider mode is applied only after the owner change.
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return nullptr;
  }
  bool ownerKept = secret || !targetExists || fchown(fd, targetStatus.st_uid, targetStatus.st_gid) == 0;
  FILE *file = ownerKept && fchmod(fd, mode) == 0 ? fdopen(fd, "w") : nullptr;
  if (file == nullptr) {
    close(fd);
    unlink(path);
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
  }
  return file;
}
