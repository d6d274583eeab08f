/*
 * Builds a VELTRAIDINFO for an md device path. VELTRaidInfoGet parses the md number, allocates a
 * zeroed record, opens the device and hands the descriptor to ReadArray. ReadArray fills level,
 * sizes, the disk list, resync state and overall status by ioctls and list lookups. The record
 * reaches the caller only when every step succeeds; otherwise it is freed. A device that is no md
 * array is reported quietly as 0, apart from real failures.
 */
#include <fcntl.h>
#include <syslog.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "md/md_io.h"
#include "velt/raid.h"
#include "vlib/error.h"

namespace {

constexpr const char *kSource = "raid_info_get";

// An unknown level is logged and stored as 0, so one odd level does not fail the whole record.
int LevelCode(int level) {
  switch (level) {
    case 0:
      return VELT_RAID_LEVEL_0;
    case 1:
      return VELT_RAID_LEVEL_1;
    case 5:
      return VELT_RAID_LEVEL_5;
    case 6:
      return VELT_RAID_LEVEL_6;
    case -1:
      return VELT_RAID_LEVEL_LINEAR;
    default:
      syslog(LOG_DEBUG, "%s:%d Not supported RAID level: %d", kSource, __LINE__, level);
      return 0;
  }
}

// "/dev/sd" and exactly two letters: the first letter's place in the
// alphabet; anything else -1.
int DiskIndexOf(const VELTRAIDDISK *head) {
  if (head == nullptr || std::strncmp(head->path, "/dev/sd", 7) != 0) return -1;
  const char *rest = head->path + 7;
  if (std::strlen(rest) != 2 || !std::isalpha(static_cast<unsigned char>(rest[0])) ||
      !std::isalpha(static_cast<unsigned char>(rest[1])))
    return -1;
  // Example: "/dev/sdca" leaves rest "ca", which gives 'c' - 'a' = 2.
  return rest[0] - 'a';
}

// Fills info from the open array: 1, 0 for a device that is no md array
// (error 0x0600, not logged), -1 after logging and setting the code.
int ReadArray(int fd, VELTRAIDINFO *info) {
  MdArrayInfo array{};
  if (RaidIoctlInfo(fd, &array) != 0) {
    // RaidIoctlInfo sets VLIB_ERR_NO_DEVICE on ENODEV; that one case returns 0 so callers can tell
    // a non-array from a failure.
    if (VLIBErrGet() == VLIB_ERR_NO_DEVICE) return 0;
    syslog(LOG_DEBUG, "%s:%d Failed to ioctl for raid status, errno=0X%X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  info->level = LevelCode(array.level);
  // In 64 bits: kilobytes times 1024 overflows an int from 2 GiB on.
  info->arraySize = static_cast<uint64_t>(static_cast<uint32_t>(array.size)) * 1024u;
  info->raidDisks = array.raid_disks;
  if (RaidIoctlSize(fd, &info->deviceSize) != 0) {
    syslog(LOG_DEBUG, "%s:%d Failed to ioctl for raid size, errno=0X%X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  // Reads the path stored in the record, so VELTRaidInfoGet must copy the path in before this
  // call.
  if (VELTRaidDiskListGet(info->path, &info->disks) != 0) {
    syslog(LOG_DEBUG, "%s:%d Failed to get disk list for /dev/md%d, errno=0X%X", kSource, __LINE__, info->mdNumber,
           VLIBErrGet());
    return -1;
  }
  // Only the head of the list is examined; an empty list or a head that is not "/dev/sd" plus two
  // letters leaves -1.
  info->diskIndex = DiskIndexOf(info->disks);
  // Fills the three ints of resync: code, done and total.
  if (RaidRebuildStatusGet(fd, info->resync) != 0) {
    syslog(LOG_DEBUG, "%s:%d Failed to get sync status for /dev/md%d, errno=0X%X", kSource, __LINE__, info->mdNumber,
           VLIBErrGet());
    return -1;
  }
  // Must come after the disk list is read, because the status is decided from the array info and
  // the disks together.
  if (VELTRaidDecideStatus(&array, info->disks, &info->status) != 0) {
    syslog(LOG_DEBUG, "%s:%d Failed to decide raid status for /dev/md%d, errno=0X%X", kSource, __LINE__, info->mdNumber,
           VLIBErrGet());
    return -1;
  }
  return 1;
}

}  // namespace

// Returns 1 with *info set to a record the caller releases with VELTRaidInfoFree, 0 for a device
// that is no md array, and -1 on any failure; *info is written only on 1.
int VELTRaidInfoGet(const char *path, VELTRAIDINFO **info) {
  if (path == nullptr || info == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int number = 0;
  // "/dev/md0" gives 0 and "/dev/md12p1" gives 12, since sscanf stops after the digits; "/dev/md"
  // alone fails.
  if (std::sscanf(path, "/dev/md%d", &number) != 1) {
    syslog(LOG_DEBUG, "%s:%d invalide path %s, errno=%m", kSource, __LINE__, path);
    VLIBErrSet(VLIB_ERR_NOT_MD_DEVICE, kSource, __LINE__);
    return -1;
  }
  // calloc leaves disks null, so VELTRaidInfoFree is valid on every early exit below.
  auto *record = static_cast<VELTRAIDINFO *>(std::calloc(1, sizeof(VELTRAIDINFO)));
  if (record == nullptr) {
    syslog(LOG_DEBUG, "%s:%d Failed to calloc, errno=%m", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  record->mdNumber = number;
  // Stays -1 unless ReadArray finds an indexable head disk.
  record->diskIndex = -1;
  // A path longer than the field is cut by snprintf and still terminated.
  std::snprintf(record->path, sizeof record->path, "%s", path);

  int fd = MdOpen(path, O_RDONLY);
  if (fd < 0) {
    syslog(LOG_DEBUG, "%s:%d Failed to open %s, errno=%m", kSource, __LINE__, path);
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    VELTRaidInfoFree(record);
    return -1;
  }
  int read = ReadArray(fd, record);
  // Closed before the result is checked, so the descriptor is released on every path.
  MdClose(fd);
  if (read != 1) {
    VELTRaidInfoFree(record);
    // Passes on 0 (not an array) or -1 (error already set).
    return read;
  }
  *info = record;
  return 1;
}
