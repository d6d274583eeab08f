// The paths of the patch folder, the folder the update runs from: its own
// files, and the work folder "b@ckup" that holds the saved copy of every
// partition.
#pragma once

#include <string>

// Work folder in the patch folder, one file "mtd_<entry name>" per entry.
inline constexpr const char *kBackupFolder = "b@ckup";

// "<patch folder>/<file>".
std::string UPDTPatchFilePath(const char *file);
// "<patch folder>/b@ckup", and the saved copy "mtd_<name>" in it.
std::string UPDTWorkFolderPath(void);
std::string UPDTSavedCopyPath(const char *partitionName);
