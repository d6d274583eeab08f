/*
 * Deletes both group temporary files. A file that is already absent is not an error, and a failure
 * on the first file does not stop the attempt on the second, though the call then returns -1.
 */
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "velt/group.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int GROUPIRemoveTempFiles() {
  int result = 0;
  for (const char *path : {VELT_GROUP_TMP_FILE, VELT_GROUP_DESC_TMP_FILE}) {
    if (unlink(path) != 0 && errno != ENOENT) {
      syslog(LOG_ERR, "%s:%d Remove [%s] failed! errno=%d/%m", kSource, __LINE__, path, errno);
      VLIBErrSet(VLIB_ERR_REMOVE, kSource, __LINE__);
      result = -1;
    }
  }
  return result;
}
