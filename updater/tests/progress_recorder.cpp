// progress_recorder: a library the demo preloads into the updater so that
// it sees every entry the updater writes to its progress file, in order,
// however fast they follow each other (a reader polling the file, as the
// web interface does, may miss some). Each write to the progress file is
// also appended, as one line, to the record file.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kProgressFile = "/tmp/update.progress";
constexpr const char *kRecordFile = "/.approot/progress.record";

bool IsProgressFile(int fd) {
  char link[64], target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, target, sizeof target - 1);
  if (length < 0) return false;
  target[length] = '\0';
  return std::strcmp(target, kProgressFile) == 0;
}

void Record(int fd, const void *buffer, size_t count) {
  if (!IsProgressFile(fd)) return;
  int record = open(kRecordFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (record < 0) return;
  size_t length = strnlen(static_cast<const char *>(buffer), count);
  while (length > 0 && static_cast<const char *>(buffer)[length - 1] == ' ') --length;
  if (write(record, buffer, length) < 0 || write(record, "\n", 1) < 0) {
    // Best effort: the demo then shows fewer entries.
  }
  close(record);
}

template <typename Function>
Function Next(const char *name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Both names of the positioned write, whichever the program was built
// with (the build's 64-bit file offsets rename one to the other, so the
// symbols are named explicitly).
extern "C" ssize_t RecordingPwrite(int fd, const void *buffer, size_t count, int64_t offset) __asm__("pwrite");
extern "C" ssize_t RecordingPwrite64(int fd, const void *buffer, size_t count, int64_t offset) __asm__("pwrite64");

ssize_t RecordingPwrite(int fd, const void *buffer, size_t count, int64_t offset) {
  static auto next = Next<ssize_t (*)(int, const void *, size_t, int64_t)>("pwrite");
  ssize_t written = next(fd, buffer, count, offset);
  if (written > 0) Record(fd, buffer, static_cast<size_t>(written));
  return written;
}

ssize_t RecordingPwrite64(int fd, const void *buffer, size_t count, int64_t offset) {
  static auto next = Next<ssize_t (*)(int, const void *, size_t, int64_t)>("pwrite64");
  ssize_t written = next(fd, buffer, count, offset);
  if (written > 0) Record(fd, buffer, static_cast<size_t>(written));
  return written;
}

extern "C" ssize_t write(int fd, const void *buffer, size_t count) {
  static auto next = Next<ssize_t (*)(int, const void *, size_t)>("write");
  ssize_t written = next(fd, buffer, count);
  if (written > 0) Record(fd, buffer, static_cast<size_t>(written));
  return written;
}
