/*
 * 1 when the open file is regular, owned by root or this effective user, and not world-writable;
 * otherwise 0, null handle included.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "velt/store.h"

int VELTStoreFileIsSafe(VELTBDB *handle) {
  struct stat status {};
  if (handle == nullptr || fstat(handle->db->fd(handle->db), &status) != 0) return 0;
  bool owner = status.st_uid == 0 || status.st_uid == geteuid();
  return S_ISREG(status.st_mode) && owner && (status.st_mode & S_IWOTH) == 0 ? 1 : 0;
}
