#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "user_set_steps.h"
#include "vlib/proc.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

constexpr int kHomePathMax = 524;

// The home path of a name, or "" for a name that is no folder name of its
// own ("." , "..", or one holding "/", which would point elsewhere).
std::string HomePath(const char *name) {
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || strchr(name, '/') != nullptr) return "";
  char path[kHomePathMax];
  if (snprintf(path, sizeof path, "%s/%s", VELT_HOMES_FOLDER, name) >= kHomePathMax) return "";
  return path;
}

// Gives the folder to the user through a descriptor of the folder itself,
// never following a link put in its place.
void GiveHomeToUser(const std::string &path, const VELTUSER *user) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || fchown(fd, static_cast<uid_t>(user->uid), static_cast<gid_t>(user->gid)) != 0)
    syslog(LOG_ERR, "%s:%d chown user home folder failed.", kSource, __LINE__);
  if (fd >= 0) close(fd);
}

}  // namespace

bool UserHomeFolderStep(const char *oldName, const VELTUSER *user) {
  std::string path = HomePath(user->szName);
  if (path.empty()) return true;
  if (oldName == nullptr) {
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      syslog(LOG_ERR, "%s:%d mkdir user home folder failed. errno:%d, message:%m", kSource, __LINE__, errno);
      return false;
    }
    GiveHomeToUser(path, user);
    return true;
  }
  if (strcmp(oldName, user->szName) == 0) return true;
  std::string oldPath = HomePath(oldName);
  if (oldPath.empty()) return true;
  struct stat existing;
  if (lstat(path.c_str(), &existing) == 0) {
    syslog(LOG_ERR, "%s:%d %s exists: the home of %s stays where it is.", kSource, __LINE__, path.c_str(), oldName);
    return true;
  }
  if (VELTProcExec("/bin/mv", oldPath.c_str(), path.c_str()) != 0)
    syslog(LOG_ERR, "%s:%d cmd failed:/bin/mv %s %s.", kSource, __LINE__, oldPath.c_str(), path.c_str());
  return true;
}
