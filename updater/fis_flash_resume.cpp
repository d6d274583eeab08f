// An update that was cut off after it began to write the flash left its
// complete backup and the flashing mark in the work folder. Before anything
// else, the next run puts that backup back, so that it starts from the old
// system again instead of saving a half-written chip over the only good copy.
#include <fcntl.h>
#include <syslog.h>

#include <vector>

#include "backup_record.h"
#include "finishing_steps.h"
#include "fis_flash.h"
#include "fis_flash_internal.h"
#include "update_log.h"
#include "update_progress.h"
#include "updater_state.h"
#include "upgrade_result.h"

namespace {

// The directory as it was before the interrupted run, from its saved copy.
std::vector<FISEntry> SavedDirectory(void) {
  std::vector<FISEntry> entries;
  FlashDescriptor saved(UPDTSavedCopyPath(kFISDirectoryName).c_str(), O_RDONLY);
  if (!saved.open()) return entries;
  FISEntry entry;
  while (UPDTReadUpTo(saved.fd(), reinterpret_cast<char *>(&entry), sizeof entry) == sizeof entry &&
         static_cast<unsigned char>(entry.name[0]) != 0xFF)
    entries.push_back(entry);
  return entries;
}

// The directory first, then every partition that no longer reads back as
// saved; goes on past a failure. true when every one came back.
bool RestoreSavedPartitions(const std::vector<FISEntry> &entries) {
  bool restored = false;
  for (const FISEntry &entry : entries)
    if (UPDTEntryName(entry) == kFISDirectoryName)
      restored = UPDTRestoreSavedPartition("UPDTResumeInterruptedUpdate", entry, true) == 0;
  for (const FISEntry &entry : entries)
    if (UPDTEntryName(entry) != kFISDirectoryName &&
        UPDTRestoreSavedPartition("UPDTResumeInterruptedUpdate", entry, true) != 0)
      restored = false;
  return restored;
}

}  // namespace

int UPDTResumeInterruptedUpdate(void) {
  if (!UPDTFlashingBegun()) return UPGRADE_SUCCESS;
  const std::string folder = UPDTWorkFolderPath();
  if (gGroupUpdate) {
    syslog(LOG_ERR, "%s(%d): [%s] holds the backup of an interrupted update; a group update leaves it alone", __func__,
           __LINE__, folder.c_str());
    return UPGRADE_ERR_BACKUP;
  }
  if (!UPDTBackupIsVouched()) {
    syslog(LOG_ERR, "%s(%d): the backup of an interrupted update in [%s] is not complete; nothing touched", __func__,
           __LINE__, folder.c_str());
    return UPGRADE_ERR_BACKUP;
  }
  syslog(LOG_ERR, "%s(%d): an interrupted update was found: putting back the partitions saved in [%s]", __func__,
         __LINE__, folder.c_str());
  UPDTLogAppend("An interrupted update was found: putting back the saved partitions...");
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 0);
  if (!RestoreSavedPartitions(SavedDirectory())) {
    syslog(LOG_ERR, "%s(%d): the saved partitions could not all be put back; they stay in [%s]", __func__, __LINE__,
           folder.c_str());
    UPDTLogAppend("The saved partitions could not all be put back.");
    return UPGRADE_ERR_FLASH_WRITE;
  }
  syslog(LOG_ERR, "%s(%d): the saved partitions were put back", __func__, __LINE__);
  UPDTLogAppend("The saved partitions were put back.");
  return UPDTRemoveWorkFolder() == 0 ? UPGRADE_SUCCESS : UPGRADE_ERR_BACKUP;
}
