/*
 * Makes a copy of a partition and proves it by reading it back. UPDTSavePartitionCopy runs
 * UPDTRunDd in blocks of kSaveBlockSize. UPDTCompareSavedCopy then reads the copy and the
 * partition side by side, in chunks of kCompareChunk, and finally the copy's length is checked
 * against the bytes needed. The compare also yields that length and a running CRC-32, which
 * callers can keep.
 */
#include "saved_copy.h"

#include <fcntl.h>
#include <syslog.h>

#include <cstring>
#include <vector>

#include "checksum.h"
#include "fis_flash_internal.h"

namespace {

constexpr size_t kCompareChunk = 65536;
constexpr int kSaveBlockSize = 16384;

}  // namespace

int UPDTCompareSavedCopy(const char *caller, const std::string &copy, const char *device, int64_t *length,
                         uint32_t *checksum) {
  FlashDescriptor saved(copy.c_str(), O_RDONLY);
  FlashDescriptor partition(device, O_RDONLY);
  if (!saved.open() || !partition.open()) {
    syslog(LOG_ERR, "%s(%d): cannot open [%s] or [%s] to compare them", caller, __LINE__, copy.c_str(), device);
    return -1;
  }
  std::vector<char> expected(kCompareChunk), actual(kCompareChunk);
  int64_t compared = 0;
  uint32_t crc = 0;
  for (;;) {
    ssize_t got = UPDTReadUpTo(saved.fd(), expected.data(), expected.size());
    // One byte more of the partition than of the copy tells a short copy.
    size_t wanted = got > 0 ? static_cast<size_t>(got) : 1;
    ssize_t back = got < 0 ? -1 : UPDTReadUpTo(partition.fd(), actual.data(), wanted);
    if (got < 0 || back < 0) {
      syslog(LOG_ERR, "%s(%d): cannot read [%s] or [%s] to compare them", caller, __LINE__, copy.c_str(), device);
      return -1;
    }
    // The loop ends only when both run out together. A partition shorter than the copy gives back
    // fewer bytes than got, and that fails at the next check.
    if (got == 0 && back == 0) break;
    if (back != got || std::memcmp(expected.data(), actual.data(), static_cast<size_t>(got)) != 0) {
      syslog(LOG_ERR, "%s(%d): [%s] differs from [%s] after offset 0x%llX", caller, __LINE__, copy.c_str(), device,
             static_cast<unsigned long long>(compared));
      return -1;
    }
    // The CRC is chained over the chunks in order, starting from 0, so it covers the whole copy.
    crc = UPDTCrc32(crc, expected.data(), static_cast<size_t>(got));
    compared += got;
  }
  if (length != nullptr) *length = compared;
  if (checksum != nullptr) *checksum = crc;
  return 0;
}

int UPDTSavePartitionCopy(const char *caller, const char *device, const std::string &copy, int64_t needed) {
  int64_t length = 0;
  if (UPDTRunDd(caller, device, copy, kSaveBlockSize) != 0 ||
      UPDTCompareSavedCopy(caller, copy, device, &length, nullptr) != 0)
    return -1;
  // A copy can match its partition and still fail here. For example, a 1 MiB copy with needed at 2
  // MiB gives -1.
  if (length < needed) {
    syslog(LOG_ERR, "%s(%d): [%s] holds %lld bytes, %lld needed", caller, __LINE__, copy.c_str(),
           static_cast<long long>(length), static_cast<long long>(needed));
    return -1;
  }
  return 0;
}
