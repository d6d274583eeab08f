// The state of a Linux md RAID array and its member disks, read through the
// md layer (md/md_io.h) and the member tree "/sys/block/md<n>/md/dev-*/".
// Failures set the library error code (vlib/error.h) and log to syslog at
// LOG_DEBUG.
#pragma once

#include <cstdint>

#include "md/md_requests.h"

// Member-disk states.
enum : int {
  VELT_RAID_DISK_IN_SYNC = 0,
  VELT_RAID_DISK_FAULTY = 1,
  VELT_RAID_DISK_ERROR = 2,
  VELT_RAID_DISK_SPARE_IN_SLOT = 3,
  VELT_RAID_DISK_SPARE = 4,
};

// Array status.
enum : int {
  VELT_RAID_NORMAL = 1,
  VELT_RAID_DEGRADED = 2,
  VELT_RAID_CRASHED = 3,
};

// Level codes: md level 0, 1, 5, 6 and linear (-1); 0 for any other.
enum : int {
  VELT_RAID_LEVEL_0 = 1,
  VELT_RAID_LEVEL_1 = 2,
  VELT_RAID_LEVEL_5 = 3,
  VELT_RAID_LEVEL_6 = 4,
  VELT_RAID_LEVEL_LINEAR = 5,
};

// Resync states: none, running with progress, running without progress.
enum : int { VELT_RAID_RESYNC_NONE = 0, VELT_RAID_RESYNC_PROGRESS = 1, VELT_RAID_RESYNC_RUNNING = 2 };

struct VELTRAIDDISK {
  char path[128];  // "/dev/<kernel name>"
  int state;       // VELT_RAID_DISK_*
  VELTRAIDDISK *next;
};

struct VELTRAIDINFO {
  int mdNumber;         // n of "/dev/md<n>"
  int diskIndex;        // 0 for "/dev/sda?" letters at the list head, 1 for sdb..., or -1
  char path[128];       // the device path asked for
  int level;            // VELT_RAID_LEVEL_*, 0 unsupported
  int status;           // VELT_RAID_NORMAL, _DEGRADED or _CRASHED
  int resync[3];        // state, done, total
  uint64_t deviceSize;  // bytes of the md block device
  uint64_t arraySize;   // bytes, from the array information
  int raidDisks;
  VELTRAIDDISK *disks;  // member list, in reverse order of the member folders
};

// 1 with *info (free it with VELTRaidInfoFree), 0 (error 0x0600) when path is
// no active md array, -1 on error.
int VELTRaidInfoGet(const char *path, VELTRAIDINFO **info);
// Frees the record and its member list; NULL is ignored.
void VELTRaidInfoFree(VELTRAIDINFO *info);

// One request each on an open md descriptor: 0, or -1 with 0x0600 (ENODEV,
// not logged), 0x0D00 (null buffer) or 0x8000 (any other failure).
int RaidIoctlInfo(int fd, MdArrayInfo *info);
int RaidIoctlSize(int fd, uint64_t *size);
// status: {VELT_RAID_RESYNC_*, done, total}.
int RaidRebuildStatusGet(int fd, int status[3]);

// The array's status from its information and its members: 0, or -1 for a
// null information record or out pointer.
int VELTRaidDecideStatus(const MdArrayInfo *info, const VELTRAIDDISK *disks, int *status);

// Builds the member list of "/dev/md<n>" into *disks (left as it was when
// the array has no member folder). 0 or -1.
int VELTRaidDiskListGet(const char *path, VELTRAIDDISK **disks);
// Pushes disk in front of *disks (error 0x0200 for a null argument).
void VELTRaidDiskListPush(VELTRAIDDISK **disks, VELTRAIDDISK *disk);
void VELTRaidDiskListFree(VELTRAIDDISK *disks);
// One member record from its folder "/sys/block/md<n>/md/dev-<name>". 0 or -1.
int VELTRaidDiskCreate(const char *folder, VELTRAIDDISK **disk);
// The first line of a member-tree file into buffer. 0 or -1.
int RaidSysfsLineRead(const char *path, char *buffer, int size);
