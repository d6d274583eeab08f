/*
 * Removes a file by path: a null path is refused with a parameter error, otherwise unlink's result
 * is returned.
 */
#include <unistd.h>

#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_unlink";

int VLIBFileUnlink(const char *path) {
  if (path == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  return unlink(path);
}
