#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "key_line.h"
#include "line_reader.h"
#include "line_search.h"
#include "vlib/rewrite.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_add_line";

namespace {

// Writes all of text at the descriptor's end; false when a write fails.
bool WriteAtEnd(int descriptor, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(written);
  }
  return true;
}

// Appends line at the end of the file in place, first ending a last line
// that lacks its "\n". A failed append (a full disk) cuts the file back to
// its old length, so that no partial line is left behind. 1, or -1 with the
// code; missing tells whether the file was not there.
int AppendInPlace(const char *file, const std::string &line, bool &missing) {
  int descriptor = open(file, O_RDWR | O_APPEND | O_CLOEXEC);
  missing = descriptor < 0 && errno == ENOENT;
  if (descriptor < 0) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return -1;
  }
  struct stat status {};
  char last = '\n';
  bool lastByteRead =
      fstat(descriptor, &status) == 0 && (status.st_size == 0 || pread(descriptor, &last, 1, status.st_size - 1) == 1);
  bool written = lastByteRead && WriteAtEnd(descriptor, last == '\n' ? line : "\n" + line) && fsync(descriptor) == 0;
  if (!written && lastByteRead && ftruncate(descriptor, status.st_size) == 0) fsync(descriptor);
  bool closed = close(descriptor) == 0;
  if (!written || !closed) {
    VLIBErrSet(lastByteRead ? VLIB_ERR_WRITE : VLIB_ERR_READ, kSource, __LINE__);
    return -1;
  }
  return 1;
}

}  // namespace

int VLIBFileAddLine(const char *szFile, const char *szKey, const char *szLine, int flag) {
  if (szFile == nullptr || szLine == nullptr || flag < 0 || VLIBIHasLineBreak(szLine)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::string line = std::string(szLine) + "\n";
  bool after = (flag & OP_ADD_AFTER) != 0;
  if (szKey == nullptr && after) {
    bool missing = false;
    int appended = AppendInPlace(szFile, line, missing);
    if (!missing) return appended;
  }
  VLIBIRewriteRequest request{.path = szFile, .createWhenMissing = true};
  return VLIBIRewriteFile(request, [&](std::FILE *input, VLIBIRewriteOutput &output) {
    if (input == nullptr) return output.write(line) ? 1 : -1;
    int target = 1;  // without a pattern the line goes first
    if (szKey != nullptr) {
      if (!VLIBIFindMatchingLine(input, szKey, flag, target)) return -1;
      if (target == 0) return 0;
    }
    VLIBILineReader reader;
    bool inserted = false;
    for (int number = 1; reader.next(input); ++number) {
      bool insertHere = number == target;
      if (insertHere && !after && !output.write(line)) return -1;
      if (!output.write(reader.line())) return -1;
      if (insertHere && after && !(output.endOpenLine() && output.write(line))) return -1;
      inserted = inserted || insertHere;
    }
    if (reader.failed()) {
      VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
      return -1;
    }
    // An empty file has no first line to go before.
    if (!inserted && !(output.endOpenLine() && output.write(line))) return -1;
    return 1;
  });
}
