/*
 * Rewrites a file line by line, replacing each non-overlapping occurrence of oldText with newText,
 * and returns the number of replacements or -1.
 */
#include <string>

#include "key_line.h"
#include "line_reader.h"
#include "vlib/rewrite.h"
#include "vlib/error.h"
#include "vlib/file.h"

constexpr const char *kSource = "file_replace_sub_str";

int VLIBFileReplaceSubStr(const char *file, const char *oldText, const char *newText) {
  // An empty oldText would be found again at the same position without end, and a line break in
  // either text would split or join lines.
  if (file == nullptr || oldText == nullptr || newText == nullptr || *oldText == '\0' || VLIBIHasLineBreak(oldText) ||
      VLIBIHasLineBreak(newText)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::string_view from = oldText;
  std::string_view to = newText;
  return VLIBIRewriteFile({.path = file}, [&](std::FILE *input, VLIBIRewriteOutput &output) {
    int replaced = 0;
    std::string edited;
    VLIBILineReader reader;
    while (reader.next(input)) {
      std::string_view line = reader.line();
      edited.clear();
      // Scanning resumes behind each inserted text, so it is never rescanned.
      size_t copiedUpTo = 0;
      // For example, with line "aaa", oldText "aa" and newText "b": the match at 0 sets copiedUpTo
      // to 2, the search from 2 finds nothing, and the line becomes "ba" with a count of 1.
      for (size_t at = line.find(from); at != std::string_view::npos; at = line.find(from, copiedUpTo)) {
        edited.append(line.substr(copiedUpTo, at - copiedUpTo)).append(to);
        copiedUpTo = at + from.size();
        ++replaced;
      }
      // This keeps the tail after the last match, or the whole line when nothing matched.
      edited.append(line.substr(copiedUpTo));
      if (!output.write(edited)) return -1;
    }
    if (reader.failed()) {
      VLIBErrSet(VLIB_ERR_READ, kSource, __LINE__);
      return -1;
    }
    return replaced;
  });
}
