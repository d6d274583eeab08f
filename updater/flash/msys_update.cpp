// The whole update of a single-chip flash: its table, the plan, the backup,
// the writing, the configuration migration and, on failure, the rollback.
#include <syslog.h>

#include "backup_record.h"
#include "config_migration.h"
#include "finishing_steps.h"
#include "fis_flash.h"
#include "fis_flash_internal.h"
#include "msys_flash.h"
#include "update_log.h"
#include "updater_state.h"
#include "upgrade_result.h"

namespace {

#define MSYS_LOG(format, ...) syslog(LOG_ERR, "%s(%d): " format, "UPDTMSysUpdate", __LINE__, ##__VA_ARGS__)

// The chip's table, logged. 0 or the result code.
int ReadChipTable(FISEntry *table, int *count) {
  *count = UPDTMSysGetPartitionInfo(table);
  if (*count < 0) return UPGRADE_ERR_PARTITION_TABLE;
  syslog(LOG_ERR, "number of partitions = [%d]", *count);
  for (int i = 0; i < *count; ++i)
    syslog(LOG_ERR, "[%s]  0x%08lX  0x%08lX  0x%08lX\n", table[i].name, static_cast<unsigned long>(table[i].flash_base),
           static_cast<unsigned long>(table[i].size), static_cast<unsigned long>(table[i].data_length));
  return UPGRADE_SUCCESS;
}

// After the chip was written: the configuration migration. 0 or 17.
int Migrate(UpdateStage *stage) {
  MSYS_LOG("Turn on the reinstall library flag...!!");
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 100);
  *stage = UPDATE_STAGE_CONFIGURATION;
  UPDTSetProgress(*stage, 0);
  if (!gGroupUpdate && UPDTUpdateConfig() == -1) return UPGRADE_ERR_CONFIG_MIGRATION;
  UPDTSetProgress(UPDATE_STAGE_CONFIGURATION, 100);
  *stage = UPDATE_STAGE_DONE;
  UPDTSetProgress(*stage, 0);
  syslog(LOG_ERR, "Congratulation!! The update has been completed!!");
  UPDTLogAppend("Congratulation!! The update has been completed!!");
  return UPGRADE_SUCCESS;
}

// Puts the saved partitions back. false when some did not come back: the
// saved copies are then all that is left of the old system. A run that
// stopped before its flashing mark was on disk changed nothing: the chip is
// left as it is.
bool RollBack(const FISEntry *table, int count, int repartitioned) {
  if (gGroupUpdate) return true;
  if (!UPDTFlashingBegun()) {
    MSYS_LOG("nothing was written to the chip; nothing to put back");
    return true;
  }
  bool restored = UPDTMSysRollBack(table, count, repartitioned) == 0;
  if (!restored) syslog(LOG_ERR, "%s: UPDTRollBack() fail", "UPDTMSysUpdate");
  MSYS_LOG("Turn on the reinstall library flag...!!");
  return restored;
}

}  // namespace

int UPDTMSysUpdate(UpdateStage *stage) {
  *stage = UPDATE_STAGE_FLASHING;
  UPDTSetProgress(*stage, 0);
  if (int error = UPDTMSysResumeInterruptedUpdate()) return error;
  FISEntry table[kMSysTableBytes / sizeof(FISEntry)];
  int count = 0;
  if (int error = ReadChipTable(table, &count)) return error;
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 10);
  if (UPDTMSysInitPatchInfo(table, count) != 0) {
    MSYS_LOG("fail to initialize patch info ");
    return UPGRADE_ERR_FLASH_PLAN;
  }
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 20);
  if (!gGroupUpdate && UPDTBackupOldPartition(table, count) != 0) {
    MSYS_LOG("fail to backup old patch info ");
    return UPGRADE_ERR_BACKUP;
  }
  UPDTSetProgress(UPDATE_STAGE_FLASHING, 60);

  int repartitioned = 0;
  int code;
  if (UPDTMSysDoPatch(table, count, &repartitioned) != 0) {
    MSYS_LOG("fail to patch new binaries!!");
    code = UPGRADE_ERR_FLASH_WRITE;
  } else {
    code = Migrate(stage);
  }
  bool restored = code == UPGRADE_SUCCESS || RollBack(table, count, repartitioned);
  UPDTMoveSystemArchive();
  if (!restored) {
    MSYS_LOG("work folder kept for recovery: [%s]", UPDTWorkFolderPath().c_str());
    return code;
  }
  UPDTRemoveWorkFolder();
  return code;
}
