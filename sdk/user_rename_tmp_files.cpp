/*
 * Moves each dump target's ".tmp" file over the target, skipping missing ones. The first failed
 * rename stops the loop, returns -1 and leaves later files in place.
 */
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "user_tmp_files.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserRenameTmpFiles() {
  for (const UserDumpTarget &target : kUserDumpTargets) {
    std::string tmp = std::string(target.path) + ".tmp";
    if (access(tmp.c_str(), F_OK) != 0) continue;
    if (rename(tmp.c_str(), target.path) != 0) {
      syslog(LOG_WARNING, "%s:%d rename %s file failed!", kSource, __LINE__, target.path);
      VLIBErrSet(VLIB_ERR_RENAME, kSource, __LINE__);
      return -1;
    }
  }
  return 0;
}
