/*
 * Empties and recreates the work folder, then saves every directory partition into it with dd, one
 * copy per entry. Progress moves 5 points per partition from 30, and the entries then go to
 * UPDTWriteBackupManifest, which reads the copies back and records them.
 */
#include <syslog.h>

#include "backup_record.h"
#include "fis_flash.h"
#include "fis_flash_internal.h"
#include "flash_plan.h"
#include "shell_command.h"
#include "update_execute.h"
#include "update_progress.h"
#include "vlib/str.h"

namespace {

constexpr int kBackupBlockSize = 16384;
constexpr int kBackupProgressStart = 30;
constexpr int kBackupProgressStep = 5;

}  // namespace

int UPDTBackupOldPartition(const FISEntry *entries, int count) {
  if (entries == nullptr || count <= 0) {
    syslog(LOG_ERR, "%s(%d): parameter error ", __func__, __LINE__);
    return -1;
  }
  // The path is quoted once, so spaces or shell characters in it cannot split the rm and mkdir
  // command.
  std::string folder = ShellQuoted(UPDTWorkFolderPath());
  char command[kShellCommandSize];
  // Removing the folder first means no copy or manifest from an earlier run sits beside the new
  // ones.
  if (UPDTFormatCommand(command, sizeof command, "/bin/rm -rf %s && /bin/mkdir -p %s", folder.c_str(),
                        folder.c_str()) != 0)
    return -1;
  syslog(LOG_ERR, "szCmd=[%s]", command);
  if (UPDTExecute(command) != 0) return -1;

  for (int k = 0; k < count; ++k) {
    std::string name = UPDTEntryName(entries[k]);
    const char *device = SzUPDTGetDeviceByName(name.c_str());
    if (device == nullptr) {
      syslog(LOG_ERR, "%s(%d): fail to get device path", __func__, __LINE__);
      return -1;
    }
    // No block count is given, so dd copies the whole device and each copy holds the partition's
    // full size.
    if (UPDTRunDd(__func__, device, UPDTSavedCopyPath(name.c_str()), kBackupBlockSize) != 0) return -1;
    // For example, the third entry (k 2) sets progress 40.
    UPDTSetProgress(UPDATE_STAGE_FLASHING, kBackupProgressStart + kBackupProgressStep * k);
  }
  // Only copies read back against their partitions are worth restoring.
  return UPDTWriteBackupManifest(entries, count);
}
