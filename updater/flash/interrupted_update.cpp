/*
 * Resumes from an interrupted update. When the flashing mark is present, it refuses group updates,
 * runs the caller's check before anything is written, then runs the caller's putBack. It removes
 * the work folder only once every saved partition came back. The check and the put-back come from
 * the caller, so this sequence of reports and result codes stays the same whatever they do.
 */
#include "interrupted_update.h"

#include <syslog.h>

#include <string>

#include "backup_record.h"
#include "finishing_steps.h"
#include "fis_flash_internal.h"
#include "update_log.h"
#include "update_progress.h"
#include "updater_state.h"
#include "upgrade_result.h"

int UPDTPutBackInterruptedUpdate(const char *caller, const std::function<int()> &check,
                                 const std::function<bool()> &putBack) {
  // Without the mark, no earlier run began writing the flash, so there is nothing to put back.
  if (!UPDTFlashingBegun()) return UPGRADE_SUCCESS;
  const std::string folder = UPDTWorkFolderPath();
  if (gGroupUpdate) {
    syslog(LOG_ERR, "%s(%d): [%s] holds the backup of an interrupted update; a group update leaves it alone", caller,
           __LINE__, folder.c_str());
    return UPGRADE_ERR_BACKUP;
  }
  if (int code = check()) {
    if (code == UPGRADE_ERR_BACKUP)
      syslog(LOG_ERR, "%s(%d): the backup of an interrupted update in [%s] is not complete; nothing touched", caller,
             __LINE__, folder.c_str());
    else
      syslog(LOG_ERR, "%s(%d): the backup of an interrupted update in [%s] stays for the next run; nothing touched",
             caller, __LINE__, folder.c_str());
    return code;
  }
  syslog(LOG_ERR, "%s(%d): an interrupted update was found: putting back the partitions saved in [%s]", caller,
         __LINE__, folder.c_str());
  UPDTLogAppend("An interrupted update was found: putting back the saved partitions...");
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 0);
  if (!putBack()) {
    syslog(LOG_ERR, "%s(%d): the saved partitions could not all be put back; they stay in [%s]", caller, __LINE__,
           folder.c_str());
    UPDTLogAppend("The saved partitions could not all be put back.");
    return UPGRADE_ERR_FLASH_WRITE;
  }
  syslog(LOG_ERR, "%s(%d): the saved partitions were put back", caller, __LINE__);
  UPDTLogAppend("The saved partitions were put back.");
  // The folder and its mark go only after a full put-back; if removing the folder fails, the
  // result is the backup error even though the flash was restored.
  return UPDTRemoveWorkFolder() == 0 ? UPGRADE_SUCCESS : UPGRADE_ERR_BACKUP;
}
