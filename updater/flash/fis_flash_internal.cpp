/*
 * Helpers shared by the flashing steps. They turn directory names into strings, run dd through the
 * shell, rewrite one directory entry, and turn the two byte counters defined here into the
 * flashing progress. They also unlock and erase a partition, and gather a full read count across
 * short reads.
 */
#include "fis_flash_internal.h"

#include <syslog.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "fis_flash.h"
#include "flash_plan.h"
#include "shell_command.h"
#include "update_execute.h"
#include "update_progress.h"
#include "updater_state.h"
#include "vlib/str.h"

int64_t gTotalBytes;
int64_t gDoneBytes;

namespace {

constexpr int kFlashProgressStart = 60;
constexpr int kFlashProgressSpan = 40;

}  // namespace

std::string UPDTEntryName(const FISEntry &entry) {
  // strnlen stops at the end of the field when it holds no NUL.
  return std::string(entry.name, strnlen(entry.name, sizeof entry.name));
}

int UPDTRunDd(const char *caller, const std::string &input, const std::string &output, int blockSize,
              int64_t blockCount) {
  char command[kShellCommandSize];
  // A count of 0 or less adds nothing, so dd copies until its input ends.
  std::string count = blockCount > 0 ? " count=" + std::to_string(blockCount) : "";
  if (UPDTFormatCommand(command, sizeof command, "/bin/dd if=%s of=%s bs=%d%s", ShellQuoted(input).c_str(),
                        ShellQuoted(output).c_str(), blockSize, count.c_str()) != 0)
    return -1;
  syslog(LOG_ERR, "%s(%d): command=[%s]", caller, __LINE__, command);
  return UPDTExecute(command);
}

int UPDTRewriteFISEntry(const char *name, uint32_t flashBase, uint32_t size, uint32_t dataLength) {
  MTDFISEntryInfo info{};
  // Copying at most size - 1 bytes into the zeroed struct leaves a NUL at the end and cuts longer
  // names.
  std::strncpy(info.name, name, sizeof info.name - 1);
  info.flash_base = flashBase;
  info.size = size;
  info.data_length = dataLength;
  return VELTMTDModifyFISEntry(gszDevMtdPartition, &info);
}

void UPDTReportFlashProgress(void) {
  // Nothing to write (only empty images planned) counts as no progress yet.
  int64_t share = gTotalBytes > 0 ? gDoneBytes * kFlashProgressSpan / gTotalBytes : 0;
  UPDTSetProgress(UPDATE_STAGE_FLASHING, kFlashProgressStart + static_cast<int>(share));
}

int UPDTUnlockAndErase(const char *caller, const char *device) {
  if (VELTMTDUnlockPartition(device) < 0) {
    syslog(LOG_ERR, "%s: unlock [%s] fail", caller, device);
    return -1;
  }
  syslog(LOG_ERR, "%s:%d(%s) VELTMTDErasePartition(%s)...", "updater", __LINE__, caller, device);
  if (VELTMTDErasePartition(device) < 0) {
    syslog(LOG_ERR, "%s: VELTMTDErasePartition() fail", caller);
    return -1;
  }
  return 0;
}

ssize_t UPDTReadUpTo(int fd, char *buffer, size_t length) {
  size_t total = 0;
  while (total < length) {
    ssize_t got = FlashRead(fd, buffer + total, length - total);
    // An interrupted read is retried without counting anything; any other error drops what was
    // already read.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    // At end of file the short total is returned, and callers compare it with what they asked for.
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(total);
}
