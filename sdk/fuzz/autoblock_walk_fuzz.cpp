// The block-list walk over a list file of any bytes, with fuzzed skip,
// expiry and visitor: it must neither fault nor copy what it should not.
// The file lies in the fuzzer's working folder (the build tree).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "autoblock_internal.h"

// Clearing (kind 3) takes the adders' lock under "/tmp/lock": this target
// never clears, so the lock is never taken.
int AutoBlockIAddersLock() { std::abort(); }
void AutoBlockIAddersUnlock(int) {}

namespace {

struct Parameters {
  uint8_t kind;
  uint8_t skipRecords;
  uint16_t expiryHours;
  uint32_t now;
  uint32_t address;
};

int CountVisitor(int, AutoBlockRecord *, void *argument) {
  ++*static_cast<int *>(argument);
  return AUTOBLOCK_VISIT_ON;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string list = "autoblock_walk_fuzz." + std::to_string(getpid()) + ".list";
  static const std::string copy = list + ".copy";
  static const bool removedAtExit = std::atexit([] {
                                      unlink(list.c_str());
                                      unlink(copy.c_str());
                                    }) == 0;
  (void)removedAtExit;
  Parameters parameters{};
  if (size < sizeof parameters) return 0;
  std::memcpy(&parameters, data, sizeof parameters);
  data += sizeof parameters;
  size -= sizeof parameters;
  int fd = open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  close(fd);
  int output = open(copy.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  static const int kinds[] = {AUTOBLOCK_KIND_OWN, AUTOBLOCK_KIND_COPY_UNLESS_IP, AUTOBLOCK_KIND_COPY_UNLESS_LISTED,
                              AUTOBLOCK_KIND_MATCH_IP};
  AutoBlockMmapCtx ctx{PROT_READ,
                       MAP_SHARED,
                       kinds[parameters.kind % 4],
                       LOCK_SH,
                       O_RDONLY,
                       static_cast<int>(size),
                       parameters.skipRecords * 8,
                       parameters.now,
                       parameters.expiryHours * 3600u,
                       list.c_str(),
                       CountVisitor};
  uint32_t listed[] = {parameters.address, 0};
  int visited = 0;
  void *argument = ctx.kind == AUTOBLOCK_KIND_OWN                  ? static_cast<void *>(&visited)
                   : ctx.kind == AUTOBLOCK_KIND_COPY_UNLESS_LISTED ? static_cast<void *>(listed)
                                                                   : static_cast<void *>(&parameters.address);
  int result = AutoBlockIMmapProcess(&ctx, output, argument);
  struct stat copied {};
  fstat(output, &copied);
  close(output);
  if (size == 0) return result == -1 ? 0 : (std::abort(), 0);
  if (result < 0 || result > 1) std::abort();
  // Only whole records are copied, never more than the list holds, and a
  // copy never holds the address it leaves out.
  if (copied.st_size % 8 != 0 || static_cast<size_t>(copied.st_size) > size / 8 * 8) std::abort();
  if (static_cast<size_t>(visited) > size / 8) std::abort();
  if (ctx.kind == AUTOBLOCK_KIND_COPY_UNLESS_IP || ctx.kind == AUTOBLOCK_KIND_COPY_UNLESS_LISTED) {
    int in = open(copy.c_str(), O_RDONLY);
    AutoBlockRecord record{};
    while (read(in, &record, sizeof record) == sizeof record)
      if (record.address == parameters.address || record.address == 0 || record.time == 0) std::abort();
    close(in);
  }
  return 0;
}
