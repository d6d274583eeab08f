/*
 * Replaces the matching line of a file by text, or drops it when text is null. A first pass finds
 * the target line's number, then the file is copied with that line swapped. A missing file is
 * created holding the text.
 */
#include <string>

#include "key_line.h"
#include "line_reader.h"
#include "line_search.h"
#include "vlib/rewrite.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_set_line";

int VLIBFileSetLine(const char *file, const char *pattern, const char *text, int flags) {
  if (file == nullptr || pattern == nullptr || flags < 0 || (text != nullptr && VLIBIHasLineBreak(text))) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // A null text becomes an empty replacement, so writing it drops the target line.
  std::string replacement = text != nullptr ? std::string(text) + "\n" : std::string();
  VLIBIRewriteRequest request{.path = file, .createWhenMissing = true};
  return VLIBIRewriteFile(request, [&](std::FILE *input, VLIBIRewriteOutput &output) {
    // With a missing file and a null text, the new file is empty.
    if (input == nullptr) return output.write(replacement) ? 1 : -1;
    int target = 0;
    if (!VLIBIFindMatchingLine(input, pattern, flags, target)) return -1;
    // Line numbers start at 1, so a target of 0 means no line matched.
    if (target == 0) return 0;
    VLIBILineReader reader;
    for (int number = 1; reader.next(input); ++number) {
      if (!output.write(number == target ? std::string_view(replacement) : reader.line())) return -1;
    }
    if (reader.failed()) {
      VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
      return -1;
    }
    return 1;
  });
}
