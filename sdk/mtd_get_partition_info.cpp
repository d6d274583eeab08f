/*
 * Reads the FIS table of a device entry by entry until one whose first name byte is 0xFF. It
 * returns the entry count and sets *byteCount to their total size. With a null buffer and zero
 * size it only counts; otherwise it copies each entry into buffer. A short read or a full buffer
 * gives -1 and leaves *byteCount unset.
 */
#include <fcntl.h>
#include <syslog.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "flash/flash_io.h"
#include "velt/mtd.h"

static_assert(std::endian::native == std::endian::little, "FIS entries are read as stored: little-endian");

int VELTMTDGetPartitionInfo(const char *device, void *buffer, int bufferSize, int *byteCount) {
  // Count mode needs both a null buffer and size 0; any other mix of null and size is refused
  // below.
  bool countOnly = buffer == nullptr && bufferSize == 0;
  if (device == nullptr || byteCount == nullptr || (buffer != nullptr && bufferSize <= 0) ||
      (buffer == nullptr && bufferSize != 0)) {
    syslog(LOG_ERR, "%s(%d): parameter error", __func__, __LINE__);
    return -1;
  }
  int fd = FlashOpen(device, O_RDONLY);
  if (fd < 0) {
    syslog(LOG_ERR, "%s(%d): fail to open mtd device, errno = %d", __func__, __LINE__, errno);
    return -1;
  }
  int count = 0;
  int result = -1;
  for (;;) {
    FISEntry entry{};
    ssize_t got = FlashRead(fd, &entry, sizeof entry);
    if (got != static_cast<ssize_t>(sizeof entry)) {
      syslog(LOG_ERR, "%s(%d): failed to read from %s(errno = %d)", __func__, __LINE__, device, errno);
      break;
    }
    if (static_cast<unsigned char>(entry.name[0]) == 0xFF) {
      *byteCount = count * static_cast<int>(sizeof entry);
      // Three entries before the 0xFF one give 3 and *byteCount = 3 * sizeof entry.
      result = count;
      break;
    }
    ++count;
    if (countOnly) continue;
    // Computed in 64 bits so the product cannot overflow int before the compare.
    if (int64_t{count} * static_cast<int64_t>(sizeof entry) > bufferSize) {
      syslog(LOG_ERR, "%s(%d): not enough memory", __func__, __LINE__);
      break;
    }
    std::memcpy(static_cast<char *>(buffer) + (count - 1) * sizeof entry, &entry, sizeof entry);
  }
  FlashClose(fd);
  return result;
}
