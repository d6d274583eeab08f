// Writing the planned partitions: place and size in the flash driver, then
// unlock, erase, write and read back, up to three tries each, and the new
// place, size and length in the FIS directory.
#include <sys/stat.h>
#include <syslog.h>

#include <string>

#include "backup_record.h"
#include "fis_flash.h"
#include "fis_flash_internal.h"
#include "flash_plan.h"
#include "saved_copy.h"
#include "shell_command.h"
#include "update_execute.h"
#include "updater_state.h"
#include "vlib/str.h"

namespace {

constexpr int kTries = 3;
constexpr int kWriteChunk = 16384;
constexpr int kVerifyChunk = 8192;

bool Exists(const std::string &path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// What goes into a planned partition: its new image, or for a partition the
// balancing only moved, its own saved copy.
std::string SourceOf(const PATCHINFO &record) {
  std::string image = UPDTPatchFilePath(record.file);
  return Exists(image) ? image : UPDTSavedCopyPath(record.name);
}

bool HoldsAtLeast(const std::string &path, int64_t needed) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && status.st_size >= needed) return true;
  syslog(LOG_ERR, "%s(%d): [%s] holds fewer than the %lld bytes needed", "UPDTDoPatch", __LINE__, path.c_str(),
         static_cast<long long>(needed));
  return false;
}

// Before the first partition is touched: every planned partition must have
// a device, and one that only moves keeps its data through a saved copy
// that holds all of it. A group update has no backup: it saves those
// partitions here, afresh, whatever an earlier run left in the work folder.
bool PrepareSources(void) {
  for (int i = 0; i < gPartitionCount; ++i) {
    const PATCHINFO &record = gPatchInfo[i];
    if (!record.fneedupdate) continue;
    const char *device = SzUPDTGetDeviceByName(record.name);
    if (device == nullptr) {
      syslog(LOG_ERR, "%s(%d): fail to get device path", "UPDTDoPatch", __LINE__);
      return false;
    }
    std::string source = SourceOf(record);
    if (source == UPDTPatchFilePath(record.file)) continue;
    if (!gGroupUpdate) {
      if (!HoldsAtLeast(source, record.datalen)) return false;
      continue;
    }
    char command[kShellCommandSize];
    if (UPDTFormatCommand(command, sizeof command, "/bin/mkdir -p %s", ShellQuoted(UPDTWorkFolderPath()).c_str()) !=
            0 ||
        UPDTExecute(command) != 0 || UPDTSavePartitionCopy("UPDTDoPatch", device, source, record.datalen) != 0) {
      syslog(LOG_ERR, "%s(%d): cannot save [%s] before moving it", "UPDTDoPatch", __LINE__, record.name);
      return false;
    }
  }
  return true;
}

// One try at partition record on device: false when it should be tried again.
bool TryWrite(const PATCHINFO &record, const char *device, const std::string &source, int attempt) {
  if (VELTMTDUnlockPartition(device) < 0) {
    syslog(LOG_ERR, "%s: unlock [%s] fail", "UPDTDoPatch", device);
    return false;
  }
  syslog(LOG_ERR, "%s:%d(%s) Try to Erase MTD Partition(%s), [%d/%d]...", "updater", __LINE__, "UPDTDoPatch", device,
         attempt, kTries);
  if (VELTMTDErasePartition(device) < 0) {
    syslog(LOG_ERR, "%s: VELTMTDErasePartition() fail", "UPDTDoPatch");
    return false;
  }
  syslog(LOG_ERR, "%s:%d(%s) Try to Write MTD Partition(%s), [%d/%d]...", "updater", __LINE__, "UPDTDoPatch", device,
         attempt, kTries);
  if (UPDTCopyFile(source.c_str(), device, record.datalen, kWriteChunk) < 0) return false;
  syslog(LOG_ERR, "%s:%d(%s) Try to Verify MTD Partition(%s), [%d/%d]...", "updater", __LINE__, "UPDTDoPatch", device,
         attempt, kTries);
  return UPDTVerifyFile(source.c_str(), device, record.datalen, kVerifyChunk) == 0;
}

}  // namespace

int UPDTDoPatch(const FISEntry *entries, int count) {
  if (entries == nullptr || count <= 0) {
    syslog(LOG_ERR, "%s(%d): parameter error ", __func__, __LINE__);
    return -1;
  }
  if (UPDTSettlePlan(entries, count) < 0 || !PrepareSources()) return -1;
  // From here on the flash may no longer hold what the backup holds: a run
  // that finds this mark puts the backup back first.
  if (!gGroupUpdate && UPDTMarkFlashingBegun() != 0) return -1;

  int64_t planned = 0;
  for (int i = 0; i < gPartitionCount; ++i)
    if (gPatchInfo[i].fneedupdate) planned += gPatchInfo[i].datalen;
  gTotalBytes = 2 * planned;

  int64_t doneBefore = 0;  // bytes of the planned partitions before this one
  for (int i = 0; i < gPartitionCount; ++i) {
    const PATCHINFO &record = gPatchInfo[i];
    if (!record.fneedupdate) {
      syslog(LOG_ERR, "%s: skip updating [%s]", __func__, record.name);
      continue;
    }
    const char *device = SzUPDTGetDeviceByName(record.name);
    if (VELTMTDModifyPartitionSize(device, record.start, record.size) < 0) {
      syslog(LOG_ERR, "%s: VELTMTDModifyPartitionSize() fail", __func__);
      return -1;
    }
    std::string source = SourceOf(record);
    bool written = false;
    for (int attempt = 0; attempt < kTries && !written; ++attempt) {
      gDoneBytes = doneBefore;
      UPDTReportFlashProgress();
      written = TryWrite(record, device, source, attempt);
    }
    if (!written) {
      syslog(LOG_ERR, "%s:%d(%s) Try to Update [%s] %d counts failed ...", "updater", __LINE__, __func__, device,
             kTries);
      return -1;
    }
    if (UPDTRewriteFISEntry(record.name, record.start, record.size, record.datalen) < 0) {
      syslog(LOG_ERR, "%s: VELTMTDModifyFISEntry() fail", __func__);
      return -1;
    }
    syslog(LOG_ERR, "%s: Finish updating [%s]", __func__, record.name);
    doneBefore += 2 * int64_t{record.datalen};
  }
  return 0;
}
