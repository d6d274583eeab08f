/*
 * Joins names under gszPatchDir; saved copies sit two levels down, as <patch>/b@ckup/mtd_<name>.
 */
#include "patch_folder.h"

#include "updater_state.h"

std::string UPDTPatchFilePath(const char *file) { return std::string(gszPatchDir) + "/" + file; }

std::string UPDTWorkFolderPath(void) { return UPDTPatchFilePath(kBackupFolder); }

std::string UPDTSavedCopyPath(const char *partitionName) { return UPDTWorkFolderPath() + "/mtd_" + partitionName; }
