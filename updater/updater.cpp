// updater: installs the firmware update of the patch folder it is started
// from. One ordered run: options, flash layout of the edition, analysis of
// the patch, flash driver preparation, one of the two flash paths with
// backup and rollback, configuration migration, and the report through the
// progress file, the update log, syslog and the exit status.
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config_migration.h"
#include "eth0_mtu.h"
#include "finishing_steps.h"
#include "fis_directory.h"
#include "fis_flash.h"
#include "flash_driver_buffer.h"
#include "flash_layout.h"
#include "flash_plan.h"
#include "migration_sequence.h"
#include "msys_flash.h"
#include "patch_analysis.h"
#include "update_log.h"
#include "update_progress.h"
#include "updater_options.h"
#include "updater_state.h"
#include "upgrade_result.h"
#include "uptime_rule.h"
#include "velt/model.h"
#include "velt/mtd.h"

namespace {

// Enters the patch folder: the folder of the program's own path, or
// "upd@te" in the work volume when it was started through the search path.
int EnterPatchFolder(const char *programPath) {
  if (std::strlen(programPath) >= sizeof gszPatchDir) {
    syslog(LOG_ERR, "%s(%d): program path too long: [%s]", "main", __LINE__, programPath);
    return UPGRADE_ERR_ENTER_PATCH_FOLDER;
  }
  std::strcpy(gszPatchDir, programPath);
  if (char *lastSlash = std::strrchr(gszPatchDir, '/'))
    *(lastSlash == gszPatchDir ? lastSlash + 1 : lastSlash) = '\0';
  else
    std::snprintf(gszPatchDir, sizeof gszPatchDir, "%s/upd@te", gszVolume);
  if (chdir(gszPatchDir) != 0 || getcwd(gszPatchDir, sizeof gszPatchDir) == nullptr) {
    syslog(LOG_ERR, "%s(%d): fail to chdir, errno = %d", "main", __LINE__, errno);
    return UPGRADE_ERR_ENTER_PATCH_FOLDER;
  }
  UPDTSetProgress(UPDATE_STAGE_ANALYSIS, 10);
  return UPGRADE_SUCCESS;
}

// Analysis of the patch, and the flash driver's buffer or the uptime rule.
int PrepareFlashing(void) {
  if (!gGroupUpdate) {
    if (int error = ErrUPDTIAnalyze_WholeSystem()) {
      syslog(LOG_ERR, "%s(%d): fail to analyze, error = %d", "main", __LINE__, error);
      return error;
    }
    UPDTSetProgress(UPDATE_STAGE_ANALYSIS, 100);
  }
  if (gMtdDriverBuffer) {
    UPDTLowerEth0Mtu();
    return UPDTAllocDriverBuffer();
  }
  if (!gIsVondel && !gRamdisk) return UPDTCheckUptime();
  return UPGRADE_SUCCESS;
}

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
// in the work folder are then all that is left of the old system.
bool RollBack(const FISEntry *entries, int count) {
  if (gGroupUpdate) return true;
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
    syslog(LOG_ERR, "%s(%d): work folder kept for recovery: [%s/%s]", "main", __LINE__, gszPatchDir, kBackupFolder);
    return code;
  }
  UPDTRemoveWorkFolder();
  return code;
}

// The path of flash with a RedBoot FIS directory.
int UpdateFisFlash(UpdateStage *stage) {
  if (gRecoverFISDir && RecoverFISDirTable_808QPlus_V284() < 0) return UPGRADE_ERR_FLASH_WRITE;
  if (int error = UPDTRunPreFlashMigration()) return error;
  *stage = UPDATE_STAGE_FLASHING;
  UPDTSetProgress(*stage, 0);
  FISEntry *entries = nullptr;
  int count = 0;
  if (int error = UPDTReadFISDirectory(&entries, &count)) return error;
  int code = FlashFisPartitions(entries, count, stage);
  std::free(entries);
  return code;
}

// Everything between entering the patch folder and returning from it.
int RunUpdate(const char *programPath, UpdateStage *stage) {
  int code = EnterPatchFolder(programPath);
  if (code == UPGRADE_SUCCESS) code = PrepareFlashing();
  if (code == UPGRADE_SUCCESS) code = VELTMTDIsMSysDevice() == 1 ? UPDTMSysUpdate(stage) : UpdateFisFlash(stage);
  // A FIS directory repaired for an update that then failed goes back as it was.
  if (code != UPGRADE_SUCCESS) UPDTRestoreRepairedFISDir();
  if (gMtdDriverBuffer) UPDTFreeDriverBuffer();
  return code;
}

}  // namespace

int main(int argc, char **argv) {
  syslog(LOG_ERR, "%s(%d): Start of the updater...", "main", __LINE__);
  UpdateStage stage = UPDATE_STAGE_ANALYSIS;
  UPDTSetProgress(stage, 0);
  UPDTLogTruncate();
  UPDTLogAppend("Start of the update...");

  switch (UPDTParseOptions(argc, argv)) {
    case OptionsOutcome::kHelpShown:
      return 0;
    case OptionsOutcome::kBadOption:
      return kBadOptionStatus;
    case OptionsOutcome::kRun:
      break;
  }
  UPDTChooseFlashLayout(VELTIsVondelEdition());
  if (access("/initrd", F_OK) != 0) gRamdisk = 1;

  int code;
  int startFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (startFolder < 0) {
    syslog(LOG_ERR, "%s(%d): fail to open current directory. errno=%d", "main", __LINE__, errno);
    code = UPGRADE_ERR_OPEN_START_FOLDER;
  } else {
    code = RunUpdate(argc > 0 ? argv[0] : "", &stage);
    if (fchdir(startFolder) != 0) code = UPGRADE_ERR_RETURN_START_FOLDER;
    close(startFolder);
  }

  if (code != UPGRADE_SUCCESS) {
    char failure[64];
    std::snprintf(failure, sizeof failure, "Failed to accomplish the update! (errno = %d)", code);
    syslog(LOG_ERR, "%s", failure);
    UPDTLogAppend(failure);
  }
  UPDTRestoreEth0Mtu();
  UPDTSetProgress(stage, -code);
  return code;
}
