/*
 * Moves each group temporary file that exists over its live file, the group file first and then
 * the description file. A temporary file that does not exist is skipped.
 */
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "velt/group.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int GROUPIRenameTempFiles() {
  const char *const pairs[][2] = {{VELT_GROUP_TMP_FILE, VELT_GROUP_FILE},
                                  {VELT_GROUP_DESC_TMP_FILE, VELT_GROUP_DESC_FILE}};
  for (const auto &pair : pairs) {
    if (access(pair[0], F_OK) != 0) continue;
    // The first failed rename ends the call, so the description temporary file stays in place when
    // the group file could not be moved.
    if (rename(pair[0], pair[1]) != 0) {
      syslog(LOG_ERR, "%s:%d Rename [%s]->[%s] fail, errno=%d/%m", kSource, __LINE__, pair[0], pair[1], errno);
      VLIBErrSet(VLIB_ERR_RENAME, kSource, __LINE__);
      return -1;
    }
  }
  return 0;
}
