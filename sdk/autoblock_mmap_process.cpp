#include <sys/mman.h>
#include <sys/stat.h>
#include <syslog.h>

#include <cerrno>

#include "autoblock_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = "autoblock_mmap_process";

namespace {

AutoBlockVisitor VisitorOf(const AutoBlockMmapCtx *ctx, int output, const void *argument) {
  switch (ctx->kind) {
    case AUTOBLOCK_KIND_OWN:
      return ctx->visitor;
    case AUTOBLOCK_KIND_COPY_UNLESS_IP:
      return output >= 0 && argument != nullptr ? AutoBlockCopyUnlessIP : nullptr;
    case AUTOBLOCK_KIND_COPY_UNLESS_LISTED:
      return output >= 0 && argument != nullptr ? AutoBlockCopyUnlessListed : nullptr;
    case AUTOBLOCK_KIND_CLEAR_IP:
      // Clearing writes into the mapping: a private or read-only one would
      // lose the change or fault.
      return argument != nullptr && (ctx->protection & PROT_WRITE) != 0 && (ctx->mapFlags & MAP_SHARED) != 0
                 ? AutoBlockClearIP
                 : nullptr;
    case AUTOBLOCK_KIND_MATCH_IP:
      return argument != nullptr ? AutoBlockMatchIP : nullptr;
    default:
      return nullptr;
  }
}

bool Expired(const AutoBlockRecord &record, const AutoBlockMmapCtx &ctx) {
  return ctx.expiry != 0 && static_cast<uint32_t>(record.time + ctx.expiry) <= ctx.now;
}

// Visits the records of one mapped window that lie past the skipped bytes.
// The visitor's stop, a failure, or AUTOBLOCK_VISIT_SEEN / _ON for the window.
int VisitWindow(const AutoBlockMmapCtx &ctx, AutoBlockVisitor visitor, int output, void *argument,
                AutoBlockRecord *records, long long windowOffset, long long count) {
  int result = AUTOBLOCK_VISIT_ON;
  for (long long i = 0; i < count; ++i) {
    if (windowOffset + (i + 1) * static_cast<long long>(sizeof(AutoBlockRecord)) <= ctx.skip) continue;
    AutoBlockRecord &record = records[i];
    if (record.time == 0 || record.address == 0 || Expired(record, ctx)) continue;
    int visited = visitor(output, &record, argument);
    if (visited == AUTOBLOCK_VISIT_STOP || visited == AUTOBLOCK_VISIT_FAILED) return visited;
    if (visited == AUTOBLOCK_VISIT_SEEN) result = AUTOBLOCK_VISIT_SEEN;
  }
  return result;
}

int Walk(const AutoBlockMmapCtx &ctx, AutoBlockVisitor visitor, int fd, int output, void *argument) {
  // The size as the file stands once it is locked: a window past its end
  // would fault.
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    VLIBErrSet(VLIB_ERR_STAT, kSource, __LINE__);
    return -1;
  }
  bool seen = false;
  for (long long offset = 0; offset < status.st_size; offset += VELT_AUTOBLOCK_WINDOW) {
    long long length =
        status.st_size - offset < VELT_AUTOBLOCK_WINDOW ? status.st_size - offset : VELT_AUTOBLOCK_WINDOW;
    if (offset + length <= ctx.skip) continue;
    void *window = mmap(nullptr, length, ctx.protection, ctx.mapFlags, fd, offset);
    if (window == MAP_FAILED) {
      syslog(LOG_ERR, "%s:%d mmap() failed!! errno=[%d/%m]", kSource, __LINE__, errno);
      VLIBErrSet(VLIB_ERR_MMAP, kSource, __LINE__);
      return -1;
    }
    int visited = VisitWindow(ctx, visitor, output, argument, static_cast<AutoBlockRecord *>(window), offset,
                              length / static_cast<long long>(sizeof(AutoBlockRecord)));
    munmap(window, length);
    if (visited == AUTOBLOCK_VISIT_STOP) return 1;
    if (visited == AUTOBLOCK_VISIT_FAILED) {
      VLIBErrSet(VLIB_ERR_WRITE, kSource, __LINE__);
      return -1;
    }
    seen = seen || visited == AUTOBLOCK_VISIT_SEEN;
  }
  if (ctx.kind == AUTOBLOCK_KIND_COPY_UNLESS_IP) return seen ? 0 : 1;
  return 0;
}

}  // namespace

int AutoBlockIMmapProcess(const AutoBlockMmapCtx *ctx, int output, void *argument) {
  AutoBlockVisitor visitor = ctx != nullptr && ctx->size > 0 ? VisitorOf(ctx, output, argument) : nullptr;
  if (visitor == nullptr) {
    syslog(LOG_ERR, "%s:%d Bad parameters", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Clearing in place would be lost if an add had already copied the list
  // and then renamed its copy over it: clearing waits for adders.
  int addersLock = -1;
  if (ctx->kind == AUTOBLOCK_KIND_CLEAR_IP && (addersLock = AutoBlockIAddersLock()) < 0) return -1;
  int fd = AutoBlockFileOpen(ctx->path, ctx->openFlags, ctx->lockOperation);
  int result = fd < 0 ? -1 : Walk(*ctx, visitor, fd, output, argument);
  AutoBlockFileClose(fd);
  AutoBlockIAddersUnlock(addersLock);
  return result;
}
