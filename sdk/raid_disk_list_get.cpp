/*
 * Builds the member list of an md device. The array number is taken from a /dev/mdN path, and the
 * member folders are found by globbing sysfs dev-* entries. Each folder becomes a record through
 * VELTRaidDiskCreate, which is pushed onto the list. No members gives 0; a failing member frees
 * the partial list and returns -1.
 */
#include <glob.h>
#include <syslog.h>

#include <cstdio>

#include "velt/raid.h"
#include "vlib/error.h"

namespace {
constexpr const char *kSource = "raid_disk_list_get";
}

int VELTRaidDiskListGet(const char *path, VELTRAIDDISK **disks) {
  if (path == nullptr || disks == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int number = 0;
  // For example, /dev/md2 gives number 2, while /dev/sda fails here.
  if (std::sscanf(path, "/dev/md%d", &number) != 1) {
    syslog(LOG_DEBUG, "%s:%d invalide path %s, errno=%m", kSource, __LINE__, path);
    VLIBErrSet(VLIB_ERR_NOT_MD_DEVICE, kSource, __LINE__);
    return -1;
  }
  char pattern[64];
  std::snprintf(pattern, sizeof pattern, "/sys/block/md%d/md/dev-*", number);
  glob_t found{};
  found.gl_offs = 0;
  // GLOB_DOOFFS with gl_offs 0 reserves no leading null slots in gl_pathv.
  int globbed = glob(pattern, GLOB_DOOFFS, nullptr, &found);
  // On no match *disks is not written, so the caller's pointer keeps its value.
  if (globbed == GLOB_NOMATCH) {
    globfree(&found);
    return 0;
  }
  if (globbed != 0) {
    syslog(LOG_DEBUG, "%s:%d failed to glob '%s', errno=%m", kSource, __LINE__, pattern);
    VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
    globfree(&found);
    return -1;
  }
  VELTRAIDDISK *list = nullptr;
  for (size_t i = 0; i < found.gl_pathc; ++i) {
    VELTRAIDDISK *disk = nullptr;
    if (VELTRaidDiskCreate(found.gl_pathv[i], &disk) != 0) {
      syslog(LOG_DEBUG, "%s:%d Failed to create disk info from %s ,errno=0X%X", kSource, __LINE__, found.gl_pathv[i],
             VLIBErrGet());
      VELTRaidDiskListFree(list);
      globfree(&found);
      return -1;
    }
    VELTRaidDiskListPush(&list, disk);
  }
  globfree(&found);
  *disks = list;
  return 0;
}
