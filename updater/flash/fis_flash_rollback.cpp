// Putting the saved partitions back after a failed update: the directory
// first, then every planned partition, each read back against its copy.
#include <syslog.h>

#include <string>
#include <vector>

#include "backup_record.h"
#include "fis_flash.h"
#include "fis_flash_internal.h"
#include "flash_plan.h"
#include "saved_copy.h"
#include "updater_state.h"

namespace {

constexpr int kRestoreBlockSize = 131072;

// Whether the manifest vouches for the copy of every partition the rollback
// writes: the directory and every planned partition.
bool SavedCopiesVouched(const FISEntry *entries, int count, int directory) {
  std::vector<std::string> names;
  if (directory >= 0) names.push_back(UPDTEntryName(entries[directory]));
  for (int i = 0; i < gPartitionCount; ++i) {
    int old = gPatchInfo[i].fneedupdate ? GetIdxByName(gPatchInfo[i].name, entries, count) : -1;
    if (old >= 0 && old != directory) names.push_back(UPDTEntryName(entries[old]));
  }
  return UPDTBackupVouchesFor(names) == 1;
}

}  // namespace

int UPDTRestoreSavedPartition(const char *caller, const FISEntry &entry, bool onlyWhenChanged) {
  std::string name = UPDTEntryName(entry);
  const char *device = SzUPDTGetDeviceByName(name.c_str());
  if (device == nullptr) {
    syslog(LOG_ERR, "%s(%d): fail to get device path", caller, __LINE__);
    return -1;
  }
  if (VELTMTDModifyPartitionSize(device, entry.flash_base, entry.size) < 0) {
    syslog(LOG_ERR, "%s: VELTMTDModifyPartitionSize() fail", caller);
    return -1;
  }
  std::string copy = UPDTSavedCopyPath(name.c_str());
  if (onlyWhenChanged && UPDTCompareSavedCopy(caller, copy, device, nullptr, nullptr) == 0) return 0;
  if (UPDTUnlockAndErase(caller, device) != 0) return -1;
  if (UPDTRunDd(caller, copy, device, kRestoreBlockSize) != 0) return -1;
  if (UPDTCompareSavedCopy(caller, copy, device, nullptr, nullptr) != 0) return -1;
  if (UPDTRewriteFISEntry(name.c_str(), entry.flash_base, entry.size, entry.data_length) < 0) {
    syslog(LOG_ERR, "%s: VELTMTDModifyFISEntry() fail", caller);
    return -1;
  }
  return 0;
}

int UPDTRollBack(const FISEntry *entries, int count) {
  if (entries == nullptr || count <= 0) {
    syslog(LOG_ERR, "%s(%d): parameter error ", __func__, __LINE__);
    return -1;
  }
  int directory = GetIdxByName(kFISDirectoryName, entries, count);
  if (!SavedCopiesVouched(entries, count, directory)) {
    syslog(LOG_ERR, "%s(%d): nothing was put back; the saved partitions stay in [%s]", __func__, __LINE__,
           UPDTWorkFolderPath().c_str());
    return -1;
  }
  bool restored = true;
  // The directory first: the other partitions' entries are rewritten in it,
  // and a failed write of a new directory leaves it erased. It is left alone
  // when it still reads back as saved.
  if (directory >= 0 && UPDTRestoreSavedPartition(__func__, entries[directory], true) < 0) restored = false;
  // Every other planned partition, also past one that fails and also those
  // the flashing never reached.
  for (int i = 0; i < gPartitionCount; ++i) {
    const PATCHINFO &record = gPatchInfo[i];
    if (!record.fneedupdate) {
      syslog(LOG_ERR, "%s: skip recoverying [%s]", __func__, record.name);
      continue;
    }
    int old = GetIdxByName(record.name, entries, count);
    if (old < 0) {
      syslog(LOG_ERR, "%s(%d): get idx of partition %d [%s] fail", __func__, __LINE__, i, record.name);
      restored = false;
    } else if (old != directory && UPDTRestoreSavedPartition(__func__, entries[old], false) < 0) {
      syslog(LOG_ERR, "%s(%d): [%s] was not put back", __func__, __LINE__, record.name);
      restored = false;
    }
  }
  if (!restored) {
    syslog(LOG_ERR, "%s(%d): the saved partitions stay in [%s]", __func__, __LINE__, UPDTWorkFolderPath().c_str());
    return -1;
  }
  return 0;
}
