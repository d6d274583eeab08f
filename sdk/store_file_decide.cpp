#include <syslog.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "store_files.h"
#include "velt/store.h"

constexpr const char *kSource = __FILE_NAME__;

int StoreFileDecide(VELTBDB *store, const std::string &path, off_t smallest) {
  struct stat live {
  }, held{};
  if (stat(path.c_str(), &live) != 0) {
    syslog(LOG_ERR, "%s:%d stat(%s) failed, so rebuild db. (errno=%s)", kSource, __LINE__, path.c_str(),
           strerror(errno));
    return 1;
  }
  if (live.st_size < smallest) {
    syslog(LOG_ERR, "%s:%d st_size(%s)=%llu, so rebuild db.", kSource, __LINE__, path.c_str(),
           static_cast<unsigned long long>(live.st_size));
    return 1;
  }
  if (VELTStoreFileIsSafe(store) != 1 || VELTStoreIsComplete(store) != 1 || VELTStoreIsChanging(store) == 1) return 1;
  // A file replaced by another process's rebuild: its handle reopens,
  // whether or not this process still sees the old file's mark.
  if (fstat(store->db->fd(store->db), &held) != 0 || held.st_ino != live.st_ino || held.st_dev != live.st_dev) return 2;
  int deprecated = VELTBDbDeprecatedGet(store);
  if (deprecated == 1) return 2;
  if (deprecated != 0) return -1;
  return 0;
}
