#include "fis_update.h"

#include <syslog.h>

#include <cstdlib>

#include "backup_record.h"
#include "config_migration.h"
#include "finishing_steps.h"
#include "fis_directory.h"
#include "fis_flash.h"
#include "fis_flash_internal.h"
#include "flash_plan.h"
#include "migration_sequence.h"
#include "update_log.h"
#include "updater_state.h"
#include "upgrade_result.h"

namespace {

// After the flash was written: the migration, the system archive and the
// normal-shutdown mark.
int MigrateAndFinish(UpdateStage *stage) {
  syslog(LOG_ERR, "%s(%d): Turn on the reinstall library flag...!!", "main", __LINE__);
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 100);
  *stage = UPDATE_STAGE_CONFIGURATION;
  UPDTSetProgress(*stage, 0);
  if (!gGroupUpdate) {
    UPDTRunDatabaseMigration();
    if (UPDTUpdateConfig() < 0) return UPGRADE_ERR_CONFIG_MIGRATION;
  }
  UPDTSetProgress(UPDATE_STAGE_CONFIGURATION, 100);
  UPDTMoveSystemArchive();
  UPDTMarkNormalShutdown();
  *stage = UPDATE_STAGE_DONE;
  UPDTSetProgress(*stage, 0);
  syslog(LOG_ERR, "Congratulation!! The update has been completed!!");
  UPDTLogAppend("Congratulation!! The update has been completed!!");
  return UPGRADE_SUCCESS;
}

// Puts the saved partitions back. false when that failed: the saved copies
// in the work folder are then all that is left of the old system. A run
// that stopped before its flashing mark was on disk erased nothing: the
// flash is left as it is.
bool RollBack(const FISEntry *entries, int count) {
  if (gGroupUpdate) return true;
  if (!UPDTFlashingBegun()) {
    syslog(LOG_ERR, "%s(%d): nothing was written to the flash; nothing to put back", "main", __LINE__);
    return true;
  }
  bool restored = UPDTRollBack(entries, count) >= 0;
  if (!restored) syslog(LOG_ERR, "%s: UPDTRollBack() fail", "main");
  syslog(LOG_ERR, "%s(%d): Turn on the reinstall library flag...!!", "main", __LINE__);
  return restored;
}

// Planning, backup, writing and what follows, on the FIS directory as read.
int FlashFisPartitions(const FISEntry *entries, int count, UpdateStage *stage) {
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 10);
  if (UPDTInitPatchInfo(entries, count) < 0) {
    syslog(LOG_ERR, "%s(%d): fail to initialize patch info ", "main", __LINE__);
    return UPGRADE_ERR_FLASH_PLAN;
  }
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 20);
  if (!gGroupUpdate && UPDTBackupOldPartition(entries, count) < 0) {
    syslog(LOG_ERR, "%s(%d): fail to backup old patch info ", "main", __LINE__);
    return UPGRADE_ERR_BACKUP;
  }
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 60);
  int code;
  if (UPDTDoPatch(entries, count) < 0) {
    syslog(LOG_ERR, "%s(%d): fail to patch new binaries!!", "main", __LINE__);
    code = UPGRADE_ERR_FLASH_WRITE;
  } else {
    code = MigrateAndFinish(stage);
  }
  if (code != UPGRADE_SUCCESS && !RollBack(entries, count)) {
    syslog(LOG_ERR, "%s(%d): work folder kept for recovery: [%s]", "main", __LINE__, UPDTWorkFolderPath().c_str());
    return code;
  }
  UPDTRemoveWorkFolder();
  return code;
}

}  // namespace

int UPDTFisUpdate(UpdateStage *stage) {
  if (gRecoverFISDir && RecoverFISDirTable_808QPlus_V284() < 0) return UPGRADE_ERR_FLASH_WRITE;
  if (int error = UPDTRunPreFlashMigration()) return error;
  *stage = UPDATE_STAGE_FLASHING;
  UPDTSetProgress(*stage, 0);
  if (int error = UPDTResumeInterruptedUpdate()) return error;
  FISEntry *entries = nullptr;
  int count = 0;
  if (int error = UPDTReadFISDirectory(&entries, &count)) return error;
  int code = FlashFisPartitions(entries, count, stage);
  std::free(entries);
  return code;
}
