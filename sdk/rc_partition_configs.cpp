/*
 * Runs sfdisk to list one partition of a disk in sectors and parses the first output line for its
 * start sector, id and sector count. The disk name is restricted to lower-case letters and digits
 * before it enters the shell command.
 */
#include <cstdio>
#include <cstring>

#include "sfdisk_line.h"
#include "velt/disk.h"
#include "vlib/error.h"

constexpr const char *kSource = "rc_partition_configs";

namespace {

// The disk name goes into a shell command line: lower-case letters and
// digits only.
bool IsDiskName(const char *name) {
  if (*name == '\0') return false;
  for (const char *c = name; *c != '\0'; ++c)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) return false;
  return true;
}

}  // namespace

// Returns the sector count, or -1 on failure; *start and *id are written only when a line parses.
long long RCPartitionConfigs(int partition, const char *disk, unsigned *start, unsigned *id) {
  if (partition <= 0 || disk == nullptr || start == nullptr || id == nullptr) return -1;
  // Accepts both "sda" and "/dev/sda".
  if (std::strncmp(disk, "/dev/", 5) == 0) disk += 5;
  if (!IsDiskName(disk)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  char command[128];
  std::snprintf(command, sizeof command, "/sbin/sfdisk -l -uS -N%d /dev/%s", partition, disk);
  std::FILE *listing = popen(command, "r");
  if (listing == nullptr) return -1;
  // A line longer than 63 bytes is read only in part, so the parser sees just its start.
  char line[64] = {};
  long long sectors = -1;
  unsigned firstSector = 0, partitionId = 0;
  if (std::fgets(line, sizeof line, listing) != nullptr &&
      RCISfdiskLineParse(line, &firstSector, &partitionId, &sectors)) {
    *start = firstSector;
    *id = partitionId;
  } else {
    sectors = -1;
  }
  pclose(listing);
  return sectors;
}
