#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "config_steps.h"
#include "shell_command.h"
#include "vlib/str.h"

namespace {

struct MessageFile {
  const char *path;
  const char *systemCopy;
  const char *name;
};

constexpr MessageFile kMessageFiles[] = {
    {"/var/packages/SqueezeCenter/target/MySQL/errmsg.sys", "/usr/velt/mysql/share/mysql/english/errmsg.sys",
     "errmsg.sys"},
    {"/var/packages/SqueezeCenter/target/MySQL/errmsg.txt", "/usr/velt/mysql/share/mysql/errmsg.txt", "errmsg.txt"},
};

}  // namespace

// A package's own copy of a message file (a plain file where a link is
// expected) is replaced by a link to the system's; links and missing files
// stay as they are.
void UPDTLinkSqueezeCenterMessages(void) {
  for (const MessageFile &file : kMessageFiles) {
    char target[PATH_MAX];
    if (readlink(file.path, target, sizeof target) >= 0 || errno != EINVAL) continue;
    if (unlink(file.path) != 0)
      syslog(LOG_ERR, "%s(%d) Failed to remove %s in Squeeze Center.", "updater", __LINE__, file.name);
    std::string command = std::string("ln -s ") + ShellQuoted(file.systemCopy) + " " + ShellQuoted(file.path);
    if (std::system(command.c_str()) == -1)
      syslog(LOG_ERR, "%s(%d) Failed to link %s in Squeeze Center from system.", "updater", __LINE__, file.name);
  }
}
