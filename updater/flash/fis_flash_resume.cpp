// An interrupted update of a FIS layout is put back as its saved directory
// gives it: the directory first, then every partition that no longer reads
// back as saved.
#include <fcntl.h>

#include <string>
#include <vector>

#include "backup_record.h"
#include "fis_flash.h"
#include "fis_flash_internal.h"
#include "interrupted_update.h"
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
  std::vector<FISEntry> entries;
  return UPDTPutBackInterruptedUpdate(
      __func__,
      [&] {
        // The saved directory names what the restore writes: every partition
        // in it must have a copy the manifest vouches for.
        if (UPDTBackupVouchesFor({kFISDirectoryName}) != 1) return UPGRADE_ERR_BACKUP;
        entries = SavedDirectory();
        std::vector<std::string> names;
        for (const FISEntry &entry : entries) names.push_back(UPDTEntryName(entry));
        return !names.empty() && UPDTBackupVouchesFor(names) == 1 ? UPGRADE_SUCCESS : UPGRADE_ERR_BACKUP;
      },
      [&] { return RestoreSavedPartitions(entries); });
}
