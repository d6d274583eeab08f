// The safe rewrite of a whole file, shared by every writer of key/value,
// line and section files and by programs that rewrite a file of their own
// whole (account files, crontab, Samba's settings). The new content is written to a
// temporary file named after the target with ".XXXXXX" in the same folder,
// which is flushed, fsynced, given the target's owner, group and mode (or those
// the request names) and renamed over the target. Readers see either the old or the new file,
// whole, even when the writer is killed half-way; a failure before the
// rename removes the temporary file and leaves the target untouched. A
// target that is a symbolic link is followed: the file it points to is
// rewritten (its temporary file lies beside it) and the link stays.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string_view>

// The temporary file's stream.
class VLIBIRewriteOutput {
 public:
  explicit VLIBIRewriteOutput(std::FILE *stream) : stream_(stream) {}
  // Writes text as it is; false with VLIB_ERR_WRITE when writing fails.
  bool write(std::string_view text);
  // Ends a last line written without "\n", so that what follows starts a
  // line of its own; false with VLIB_ERR_WRITE.
  bool endOpenLine();
  // The stream itself, for writers that print whole lines ("\n" last) to
  // it after endOpenLine().
  std::FILE *stream() const { return stream_; }

 private:
  std::FILE *stream_;
  bool lineOpen_ = false;
};

struct VLIBIRewriteRequest {
  const char *path = nullptr;
  // When the target does not exist (and only then), the body runs without
  // input and its output becomes a new file with createMode.
  bool createWhenMissing = false;
  mode_t createMode = 0600;
  // When set, the new file gets this owner, group and mode (before it is
  // renamed into place) instead of the target's or createMode: for a file
  // whose rights must be right whatever the old one had.
  bool setOwnerAndMode = false;
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0600;
};

// Writes the new content from input (null for a missing target) to output.
// Returns a positive count to replace the target with the output, 0 when
// there is nothing to change, or -1 after setting the error code.
using VLIBIRewriteBody = std::function<int(std::FILE *input, VLIBIRewriteOutput &output)>;

// Runs body over the target. Returns the body's count when the target was
// replaced; 0 with VLIB_ERR_NOT_FOUND (target untouched, no temporary file
// left) when the body had nothing to change; -1 with the code on failure:
// VLIB_ERR_OPEN (target, links that loop, temporary file, or a folder as target),
// VLIB_ERR_STAT, VLIB_ERR_WRITE (write, flush, sync, owner, mode, close),
// VLIB_ERR_RENAME (the temporary file is then left in place), or the body's.
int VLIBIRewriteFile(const VLIBIRewriteRequest &request, const VLIBIRewriteBody &body);
