#include <unistd.h>

#include <cerrno>
#include <string>

#include "key_line.h"
#include "line_reader.h"
#include "line_search.h"
#include "rewrite_file.h"
#include "vlib/error.h"
#include "vlib/file.h"

namespace {

// Appends line at the end of the file in place, first ending a last line
// that lacks its "\n". 1, or -1 with the code; missing tells whether the
// file was not there.
int AppendInPlace(const char *file, const std::string &line, bool &missing) {
  std::FILE *stream = std::fopen(file, "r+e");
  missing = stream == nullptr && errno == ENOENT;
  if (stream == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, "file_add_line", __LINE__);
    return -1;
  }
  bool lineOpen = false;
  if (std::fseek(stream, -1, SEEK_END) == 0) lineOpen = std::fgetc(stream) != '\n';
  bool written = std::fseek(stream, 0, SEEK_END) == 0 && (!lineOpen || std::fputc('\n', stream) != EOF) &&
                 std::fputs(line.c_str(), stream) != EOF && std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
  bool closed = std::fclose(stream) == 0;
  if (!written || !closed) {
    VLIBErrSet(VLIB_ERR_WRITE, "file_add_line", __LINE__);
    return -1;
  }
  return 1;
}

}  // namespace

int VLIBFileAddLine(const char *szFile, const char *szKey, const char *szLine, int flag) {
  if (szFile == nullptr || szLine == nullptr || flag < 0 || VLIBIHasLineBreak(szLine)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "file_add_line", __LINE__);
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
      VLIBErrSet(VLIB_ERR_READ, "file_add_line", __LINE__);
      return -1;
    }
    // An empty file has no first line to go before.
    if (!inserted && !(output.endOpenLine() && output.write(line))) return -1;
    return 1;
  });
}
