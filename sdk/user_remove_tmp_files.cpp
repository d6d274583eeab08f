/*
 * Deletes the ".tmp" file beside each dump target. A missing file is fine, and a failure does not
 * stop the rest but makes the result -1.
 */
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "user_tmp_files.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserRemoveTmpFiles() {
  int result = 0;
  for (const UserDumpTarget &target : kUserDumpTargets) {
    std::string tmp = std::string(target.path) + ".tmp";
    if (unlink(tmp.c_str()) != 0 && errno != ENOENT) {
      syslog(LOG_WARNING, "%s:%d remove %s file failed!", kSource, __LINE__, tmp.c_str());
      VLIBErrSet(VLIB_ERR_REMOVE, kSource, __LINE__);
      result = -1;
    }
  }
  return result;
}
