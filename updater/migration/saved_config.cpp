#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config_steps.h"
#include "shell_command.h"
#include "updater_state.h"
#include "vlib/str.h"

namespace {

bool Run(const std::string &command) {
  int status = std::system(command.c_str());
  if (status == 0) return true;
  syslog(LOG_ERR, "%s:%d(%s) Failed to execute szCmd=[%s], errno=(%d)[%s]", "updater", __LINE__, "UPDTUpdateConfig",
         command.c_str(), errno, std::strerror(errno));
  return false;
}

bool RemoveBootFile(const char *path) {
  if (unlink(path) == 0 || errno == ENOENT) return true;
  syslog(LOG_ERR, "%s:%d(%s) Failed to remove %s, errno=(%d)[%s]", "updater", __LINE__, "UPDTUpdateConfig", path, errno,
         std::strerror(errno));
  return false;
}

}  // namespace

// An early single-disk model keeps its old configuration and logs in the
// volume ("s@vedconfig"). The copies come first ("<folder>/." copies an
// empty folder without failing); the old boot files go only once they are
// saved.
int UPDTSaveOldConfig(void) {
  std::string saved = ShellQuoted(std::string(gszVolume) + "/s@vedconfig");
  bool copied = Run("/bin/mkdir -p " + saved);
  copied = Run("/bin/cp -a /writeable/configs/. " + saved) && copied;
  copied = Run("/bin/cp -a /writeable/logs/. " + saved) && copied;
  if (!copied) return -1;
  bool removed = RemoveBootFile("/etc/rc");
  removed = RemoveBootFile("/etc/fstab") && removed;
  return removed ? 0 : -1;
}
