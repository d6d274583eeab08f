// Stand-in until the single-chip flash path is built: it fails before any
// write, where reading the chip's partition table would come first.
#include <syslog.h>

#include "msys_flash.h"
#include "upgrade_result.h"

int UPDTMSysUpdate(UpdateStage *stage) {
  *stage = UPDATE_STAGE_FLASHING;
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 0);
  syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
  return UPGRADE_ERR_PARTITION_TABLE;
}
