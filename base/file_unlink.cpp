#include <unistd.h>

#include "vlib/error.h"
#include "vlib/file.h"

int VLIBFileUnlink(const char *path) {
  if (path == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "file_unlink", __LINE__);
    return -1;
  }
  return unlink(path);
}
