// Copying an image onto a partition and comparing it with what the
// partition reads back, chunk by chunk, with the flashing progress.
#include <fcntl.h>
#include <syslog.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "fis_flash.h"
#include "fis_flash_internal.h"
#include "flash/flash_io.h"

namespace {

// Logs the failed open with the caller's name and line, so one helper serves every open in this
// file.
bool Opened(const FlashDescriptor &descriptor, const char *function, int line, const char *path) {
  if (descriptor.open()) return true;
  // errno is copied before syslog can change it.
  int error = errno;
  syslog(LOG_ERR, "%s:%d(%s) open [%s] error: (%d) %s.", "updater", line, function, path, error, strerror(error));
  return false;
}

// new (std::nothrow) yields null instead of throwing, so a chunk too large for memory becomes a
// logged -1.
std::unique_ptr<char[]> Chunk(int chunkSize, const char *function, int line) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(chunkSize)]);
  if (!buffer) {
    int error = errno;
    syslog(LOG_ERR, "%s:%d(%s) malloc [%d] fail: (%d) %s.", "updater", line, function, chunkSize, error,
           strerror(error));
  }
  return buffer;
}

void LogShortImage(const char *function, int line, const char *path, int64_t done, int64_t length) {
  int error = errno;
  syslog(LOG_ERR, "%s:%d(%s) read file [%s] only %llu bytes, %llu bytes needed: (%d) %s.", "updater", line, function,
         path, static_cast<unsigned long long>(done), static_cast<unsigned long long>(length), error, strerror(error));
}

void LogReadError(const char *function, int line, const char *path) {
  int error = errno;
  syslog(LOG_ERR, "%s:%d(%s) read file [%s] error: (%d) %s.", "updater", line, function, path, error, strerror(error));
}

// Reads the image at fd chunk by chunk up to length, hands each chunk to
// use (false: failed) and counts it in the flashing progress. An image
// shorter than length is logged and ends the walk early.
template <typename UseChunk>
int ForEachImageChunk(int fd, const char *imagePath, int64_t length, char *chunk, int chunkSize, const char *function,
                      UseChunk use) {
  // done counts the image bytes used, and gDoneBytes grows by the same amount, so the progress
  // spans every partition written.
  int64_t done = 0;
  while (done < length) {
    // The last chunk is cut to what remains: length 20000 with chunkSize 16384 reads 16384, then
    // 3616.
    size_t wanted = static_cast<size_t>(std::min<int64_t>(chunkSize, length - done));
    // errno is cleared so that a read ending at the file's end, which sets no error, is logged
    // with 0 instead of a stale code.
    errno = 0;
    ssize_t got = UPDTReadUpTo(fd, chunk, wanted);
    if (got < 0) {
      LogReadError(function, __LINE__, imagePath);
      return -1;
    }
    if (got == 0) {
      LogShortImage(function, __LINE__, imagePath, done, length);
      break;
    }
    // use gets the chunk's byte count and its offset in the image. A false from it returns -1
    // before those bytes are counted.
    if (!use(got, done)) return -1;
    done += got;
    gDoneBytes += got;
    UPDTReportFlashProgress();
  }
  return 0;
}

}  // namespace

int UPDTCopyFile(const char *imagePath, const char *devicePath, int64_t length, int chunkSize) {
  // A null path or a non-positive length or chunk size is refused before anything is opened.
  if (imagePath == nullptr || devicePath == nullptr || length <= 0 || chunkSize <= 0) return -1;
  FlashDescriptor image(imagePath, O_RDONLY);
  if (!Opened(image, __func__, __LINE__, imagePath)) return -1;
  FlashDescriptor device(devicePath, O_WRONLY);
  if (!Opened(device, __func__, __LINE__, devicePath)) return -1;
  std::unique_ptr<char[]> chunk = Chunk(chunkSize, __func__, __LINE__);
  if (!chunk) return -1;

  // Only the planned length is copied: a saved partition is longer than the
  // data it holds, and the partition may have shrunk.
  return ForEachImageChunk(image.fd(), imagePath, length, chunk.get(), chunkSize, __func__, [&](ssize_t got, int64_t) {
    // The whole chunk must go out. A short write is reported as EIO, because errno means something
    // only when put is negative.
    ssize_t put = FlashWrite(device.fd(), chunk.get(), static_cast<size_t>(got));
    if (put == got) return true;
    int error = put < 0 ? errno : EIO;
    syslog(LOG_ERR, "%s:%d(%s) write file [%s] error: (%d) %s.", "updater", __LINE__, "UPDTCopyFile", devicePath, error,
           strerror(error));
    return false;
  });
}

int UPDTVerifyFile(const char *imagePath, const char *devicePath, int64_t length, int chunkSize) {
  if (imagePath == nullptr || devicePath == nullptr || length <= 0 || chunkSize <= 0) return -1;
  FlashDescriptor image(imagePath, O_RDONLY);
  if (!Opened(image, __func__, __LINE__, imagePath)) return -1;
  // Both descriptors start at offset 0 and advance by the same count each chunk, so each device
  // span is compared with the same image span.
  FlashDescriptor device(devicePath, O_RDONLY);
  if (!Opened(device, __func__, __LINE__, devicePath)) return -1;
  std::unique_ptr<char[]> expected = Chunk(chunkSize, __func__, __LINE__);
  if (!expected) return -1;
  // The image chunk stays in expected while the matching span of the device is read into actual.
  std::unique_ptr<char[]> actual = Chunk(chunkSize, __func__, __LINE__);
  if (!actual) return -1;

  return ForEachImageChunk(
      image.fd(), imagePath, length, expected.get(), chunkSize, __func__, [&](ssize_t got, int64_t offset) {
        // A device that ends before got bytes fails the check like a read error.
        if (UPDTReadUpTo(device.fd(), actual.get(), static_cast<size_t>(got)) != got) {
          LogReadError("UPDTVerifyFile", __LINE__, devicePath);
          return false;
        }
        if (std::memcmp(expected.get(), actual.get(), static_cast<size_t>(got)) == 0) return true;
        // The offset logged is the start of the differing chunk, not the first differing byte.
        syslog(LOG_ERR, "%s:%d(%s) compare file [%s] vs [%s] error at offset 0x%llX", "updater", __LINE__,
               "UPDTVerifyFile", imagePath, devicePath, static_cast<unsigned long long>(offset));
        return false;
      });
}
