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
#include <cstring>

#include "eth0_mtu.h"
#include "fis_flash.h"
#include "fis_update.h"
#include "flash_driver_buffer.h"
#include "flash_layout.h"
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
  return UPDTCheckUptime();
}

// Everything between entering the patch folder and returning from it.
int RunUpdate(const char *programPath, UpdateStage *stage) {
  int code = EnterPatchFolder(programPath);
  if (code == UPGRADE_SUCCESS) code = PrepareFlashing();
  if (code == UPGRADE_SUCCESS) code = VELTMTDIsMSysDevice() == 1 ? UPDTMSysUpdate(stage) : UPDTFisUpdate(stage);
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
