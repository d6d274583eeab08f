// Repair of the FIS directory of one old low-end build: the directory is
// rewritten from a built-in table. What was there before is kept in memory,
// so that a failed update can put it back.
#include <fcntl.h>
#include <syslog.h>

#include <cerrno>
#include <vector>

#include "fis_flash.h"
#include "flash/flash_io.h"
#include "flash_plan.h"
#include "updater_state.h"
#include "vlib/error.h"

namespace {

template <size_t N>
constexpr FISEntry Entry(const char (&name)[N], uint32_t base, uint32_t size, uint32_t dataLength) {
  static_assert(N <= sizeof(FISEntry::name));
  FISEntry entry{};
  for (size_t i = 0; i < N; ++i) entry.name[i] = name[i];
  entry.flash_base = base;
  entry.mem_base = base;
  entry.size = size;
  entry.data_length = dataLength;
  return entry;
}

// The directory as it was before the repair; empty when no repair ran.
std::vector<char> &DirectoryBeforeRepair() {
  static std::vector<char> saved;
  return saved;
}

bool ReadWholeDevice(const char *device, std::vector<char> &bytes) {
  int fd = FlashOpen(device, O_RDONLY);
  if (fd < 0) return false;
  bytes.clear();
  char chunk[8192];
  ssize_t got;
  while ((got = FlashRead(fd, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  FlashClose(fd);
  return got == 0;
}

// Unlocks, erases and writes bytes onto the FIS directory device, and locks
// it again in every case. 0 or -1.
int RewriteDirectory(const char *function, const char *bytes, size_t length) {
  const char *device = gszDevMtdPartition;
  int result = -1;
  if (VELTMTDUnlockPartition(device) < 0) {
    syslog(LOG_ERR, "%s:%d(%s) VELTMTDUnlockPartition(%s) fail", "updater", __LINE__, function, device);
  } else if (VELTMTDErasePartition(device) < 0) {
    syslog(LOG_ERR, "%s:%d(%s) VELTMTDErasePartition(%s) fail", "updater", __LINE__, function, device);
  } else if (int fd = FlashOpen(device, O_WRONLY); fd < 0) {
    syslog(LOG_ERR, "%s:%d(%s) open(%s) fail", "updater", __LINE__, function, device);
    VLIBErrSetCode(VLIB_ERR_OPEN);
  } else {
    if (FlashWriteAll(fd, bytes, length)) {
      result = 0;
    } else {
      syslog(LOG_ERR, "%s:%d(%s) write(%s) fail", "updater", __LINE__, function, device);
      VLIBErrSetCode(VLIB_ERR_READ);
    }
    FlashClose(fd);
  }
  VELTMTDLockPartition(device);
  return result;
}

}  // namespace

const FISEntry FISDirTable_808QPlus_V284[kRecoveredFISEntries] = {
    Entry("RedBoot", 0xFFF00000, 0x40000, 0x3A448),        Entry("zImage", 0xFFE00000, 0xD0000, 0xC5EDA),
    Entry("rd.gz", 0xFFF40000, 0xB0000, 0xAEE2C),          Entry("vendor", 0xFFED0000, 0x10000, 0x10000),
    Entry("RedBoot Config", 0xFFEE0000, 0x10000, 0x10000), Entry("FIS Directory", 0xFFFF0000, 0x10000, 0x600),
};

int RecoverFISDirTable_808QPlus_V284(void) {
  std::vector<char> before;
  if (!ReadWholeDevice(gszDevMtdPartition, before)) {
    syslog(LOG_ERR, "%s:%d(%s) cannot save the directory of %s before repairing it", "updater", __LINE__, __func__,
           gszDevMtdPartition);
    return -1;
  }
  DirectoryBeforeRepair() = std::move(before);
  return RewriteDirectory(__func__, reinterpret_cast<const char *>(FISDirTable_808QPlus_V284),
                          sizeof FISDirTable_808QPlus_V284);
}

int UPDTRestoreRepairedFISDir(void) {
  std::vector<char> &saved = DirectoryBeforeRepair();
  if (saved.empty()) return 0;
  if (RewriteDirectory(__func__, saved.data(), saved.size()) < 0) return -1;
  saved.clear();
  return 0;
}
