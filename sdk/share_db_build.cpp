#include <syslog.h>

#include "share_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTShareDBBuild(FILE *conf, VELTSHAREDB *handle) {
  if (conf == nullptr || handle == nullptr || handle->pShare == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  ShareAccountStores stores;
  int kept = 0;
  // A section that cannot be stored is kept as written, so that the next
  // dump does not make it disappear from Samba's configuration.
  int read = ShareConfRead(conf, [&](ShareConfSection &section) {
    if (section.parsed) {
      if (ShareDBSetOneWith(handle, section.lines, section.keys, section.name.c_str(), section.type, &stores) == 0)
        return 0;
      syslog(LOG_ERR, "%s:%d ShareDBSetOne() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    }
    return ShareKeptSectionSet(handle->pShare, ++kept, section.raw);
  });
  if (read != 0) return -1;
  if (ShareDbConfSyncTimeSet(handle) != 0) {
    syslog(LOG_ERR, "%s:%d VELTBDbConfSyncTimeSet() failed!! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  return 0;
}
