// Any bytes as a "VERSION" file: the reader must not crash or read past a
// field, every text it gives back must end within its field, and the keys
// after the first one it could not read must stay empty.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "version_file.h"

namespace {

void CheckField(const char *field, size_t size, bool mustBeEmpty) {
  if (strnlen(field, size) >= size) std::abort();
  if (mustBeEmpty && field[0] != '\0') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int fd = memfd_create("VERSION", 0);
  if (fd < 0) return 0;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);

  VersionFile version;
  int failed = UPDTReadVersionFile(path, &version, VERSION_KEY_UNIQUE, VERSION_KEY_EXTRACT_SIZE);
  if (failed < VERSION_KEY_UNIQUE || failed > VERSION_KEY_COUNT) std::abort();
  CheckField(version.unique, sizeof version.unique, failed <= VERSION_KEY_UNIQUE);
  CheckField(version.majorVersion, sizeof version.majorVersion, failed <= VERSION_KEY_MAJOR);
  CheckField(version.minorVersion, sizeof version.minorVersion, failed <= VERSION_KEY_MINOR);
  CheckField(version.buildPhase, sizeof version.buildPhase, failed <= VERSION_KEY_BUILD_PHASE);
  CheckField(version.buildNumber, sizeof version.buildNumber, failed <= VERSION_KEY_BUILD_NUMBER);
  CheckField(version.extractSize, sizeof version.extractSize, failed <= VERSION_KEY_EXTRACT_SIZE);
  return 0;
}
