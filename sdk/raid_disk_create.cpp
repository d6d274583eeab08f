/*
 * Builds one heap member record from an md member's sysfs folder. The device path comes from the
 * text after "dev-" in the folder path. The state comes from the folder's state file, and the slot
 * file is read too only when the state line alone does not decide it. Any failure frees the record
 * and returns -1; on success the caller owns *disk.
 */
#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "raid_disk_state.h"
#include "velt/raid.h"
#include "vlib/error.h"

namespace {

constexpr const char *kSource = "raid_disk_create";

// The first line of folder/file into line; logs both paths on failure.
bool ReadMemberLine(const char *folder, const char *file, char *line, int size) {
  char path[256];
  std::snprintf(path, sizeof path, "%s/%s", folder, file);
  if (RaidSysfsLineRead(path, line, size) == 0) return true;
  syslog(LOG_DEBUG, "%s:%d Failed to get status from %s, errno=0X%X", kSource, __LINE__, path, VLIBErrGet());
  syslog(LOG_DEBUG, "%s:%d Failed to get status from %s, errno=0X%X", kSource, __LINE__, folder, VLIBErrGet());
  return false;
}

}  // namespace

int VELTRaidDiskCreate(const char *folder, VELTRAIDDISK **disk) {
  if (folder == nullptr || disk == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  auto *record = static_cast<VELTRAIDDISK *>(std::calloc(1, sizeof(VELTRAIDDISK)));
  if (record == nullptr) {
    syslog(LOG_DEBUG, "%s:%d Failed to calloc, errno=%m", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  const char *dev = std::strstr(folder, "dev-");
  if (dev == nullptr) {
    syslog(LOG_DEBUG, "%s:%d Failed to strstr %s, errno=%m", kSource, __LINE__, folder);
    VLIBErrSet(VLIB_ERR_BAD_PATH, kSource, __LINE__);
    syslog(LOG_DEBUG, "%s:%d Failed to get path from %s ,errno=0X%X", kSource, __LINE__, folder, VLIBErrGet());
    std::free(record);
    return -1;
  }
  // For example, a folder ending in "dev-sda1" gives "/dev/sda1"; %.31s copies at most 31
  // characters of the name.
  std::snprintf(record->path, sizeof record->path, "/dev/%.31s", dev + 4);

  // Both lines start zero-filled; slotLine is only read when the state needs it.
  char stateLine[32] = {};
  char slotLine[32] = {};
  if (!ReadMemberLine(folder, "state", stateLine, sizeof stateLine)) {
    std::free(record);
    return -1;
  }
  // A negative result means the state text alone is not enough; the second call passes the slot
  // line as well.
  int state = RaidIDiskStateOf(stateLine, nullptr);
  if (state < 0) {
    if (!ReadMemberLine(folder, "slot", slotLine, sizeof slotLine)) {
      std::free(record);
      return -1;
    }
    state = RaidIDiskStateOf(stateLine, slotLine);
  }
  record->state = state;
  *disk = record;
  return 0;
}
