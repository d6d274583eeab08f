/*
 * Tests a non-comment line against a pattern, as a prefix, as a suffix before the first line feed,
 * or anywhere, either as given or as Unicode upper-cased copies of both.
 */
#include <optional>
#include <string>
#include <string_view>

#include "key_line.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "file_line_match";

namespace {

// The Unicode upper-case form of text, as long as it turns out to be.
std::optional<std::string> UpperCase(const char *text) {
  // A null buffer with size 0 asks only for the length, and a negative result counts as failure.
  int length = VLIBUnicodeUTF8StrUpper(text, nullptr, 0);
  if (length < 0) return std::nullopt;
  // One extra byte gives room for the terminator; the resize then drops it.
  std::string upper(length + 1, '\0');
  if (VLIBUnicodeUTF8StrUpper(text, upper.data(), length + 1) != length) return std::nullopt;
  upper.resize(length);
  return upper;
}

}  // namespace

int VLIBFileLineMatch(const char *line, const char *pattern, int flags) {
  if (line == nullptr || pattern == nullptr || flags < 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return 0;
  }
  if (VLIBIIsCommentLine(line)) return 0;
  std::string text = line;
  std::string wanted = pattern;
  if ((flags & OP_FIND_NOCASE) != 0) {
    std::optional<std::string> upperText = UpperCase(line);
    std::optional<std::string> upperWanted = UpperCase(pattern);
    // Text that cannot be upper-cased counts as no match, not as an error.
    if (!upperText || !upperWanted) return 0;
    text = std::move(*upperText);
    wanted = std::move(*upperWanted);
  }
  std::string_view view = text;
  // The prefix test wins when both prefix and suffix flags are set.
  if ((flags & OP_FIND_PREFIX) != 0) return view.starts_with(wanted) ? 1 : 0;
  // Only the text before the first line feed is checked, so "a=1\n" still ends with "1".
  if ((flags & OP_FIND_SUFFIX) != 0) return view.substr(0, view.find('\n')).ends_with(wanted) ? 1 : 0;
  return view.find(wanted) != std::string_view::npos ? 1 : 0;
}
