// The simulator backend of the md layer. "/dev/md<n>" opens the array's
// record file under "/.approot/md/" (its descriptor is the real one of that
// file); requests on it answer from the record and are journaled. Other
// paths and descriptors go to the system.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "md/md_io.h"
#include "md_sim.h"

namespace {

std::map<int, int> &openArrays() {  // descriptor -> md number
  static std::map<int, int> arrays;
  return arrays;
}

// On an appliance these calls must never pretend to have read an array.
void requireTestRoot() {
  static bool checked = false;
  if (checked) return;
  if (access(mdsim::kTestRootMarker, F_OK) != 0) {
    std::fprintf(stderr, "md simulator: refusing to run outside a test root (%s is missing)\n", mdsim::kTestRootMarker);
    syslog(LOG_ERR, "md simulator: refusing to run outside a test root");
    _exit(125);
  }
  checked = true;
}

// The md number of a "/dev/md<n>" path, else -1.
int arrayNumberOf(const char *path) {
  int number = -1;
  int consumed = 0;
  if (std::sscanf(path, "/dev/md%d%n", &number, &consumed) != 1 || path[consumed] != '\0' || number < 0) return -1;
  return number;
}

void journal(const char *request, int number, int error) {
  std::FILE *file = std::fopen((std::string(mdsim::kFolder) + "/journal").c_str(), "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s /dev/md%d %s\n", request, number, error == 0 ? "ok" : strerrorname_np(error));
  std::fclose(file);
}

// The request's place in the record, and its name in the journal.
int requestIndex(uint32_t request, const char **name) {
  if (request == MD_GET_ARRAY_INFO) return *name = "GET_ARRAY_INFO", mdsim::kArrayInfo;
  if (request == MD_BLKGETSIZE64) return *name = "BLKGETSIZE64", mdsim::kDeviceSize;
  if (request == MD_VENDOR_RESYNC_STATE) return *name = "RESYNC_STATE", mdsim::kResyncState;
  return *name = "unknown", -1;
}

void answer(const mdsim::ArrayRecord &record, int index, void *argument) {
  if (index == mdsim::kArrayInfo) {
    MdArrayInfo info{};
    info.major_version = 0;
    info.minor_version = 90;
    info.level = record.level;
    info.size = record.sizeKilobytes;
    info.raid_disks = record.raidDisks;
    info.nr_disks = record.raidDisks;
    std::memcpy(argument, &info, sizeof info);
  } else if (index == mdsim::kDeviceSize) {
    std::memcpy(argument, &record.deviceBytes, sizeof record.deviceBytes);
  } else {
    MdResyncState state{record.resync[0], record.resync[1], record.resync[2]};
    std::memcpy(argument, &state, sizeof state);
  }
}

}  // namespace

int MdOpen(const char *path, int flags) {
  int number = path == nullptr ? -1 : arrayNumberOf(path);
  if (number < 0) return open(path, flags | O_CLOEXEC);
  requireTestRoot();
  std::string record = std::string(mdsim::kFolder) + "/md" + std::to_string(number);
  int fd = open(record.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;  // no such array: ENOENT
  openArrays()[fd] = number;
  return fd;
}

int MdIoctl(int fd, uint32_t request, void *argument) {
  auto found = openArrays().find(fd);
  if (found == openArrays().end()) return ioctl(fd, request, argument);
  const char *name = nullptr;
  int index = requestIndex(request, &name);
  mdsim::ArrayRecord record;
  int error = 0;
  if (index < 0)
    error = ENOTTY;
  else if (pread(fd, &record, sizeof record, 0) != sizeof record || record.magic != mdsim::kArrayMagic)
    error = EIO;
  else if (argument == nullptr)
    error = EFAULT;
  else
    error = record.errors[index];
  journal(name, found->second, error);
  if (error != 0) {
    errno = error;
    return -1;
  }
  answer(record, index, argument);
  return 0;
}

int MdClose(int fd) {
  openArrays().erase(fd);
  return close(fd);
}
