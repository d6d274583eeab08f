// Stand-in until the group store is built: no handle can exist to close.
#include <syslog.h>

#include "velt/group.h"

void VELTGroupDBClose(VELTGROUPDB *handle) {
  if (handle != nullptr) syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
}
