/*
 * Returns 1 when a line is exactly "[", name and "]" followed only by blanks, 0 otherwise, and -1
 * for null input.
 */
#include <cctype>
#include <string_view>

#include "vlib/error.h"
#include "vlib/section.h"

constexpr const char *kSource = "file_match_section";

int VLIBFileMatchSection(const char *line, size_t length, const char *name) {
  if (line == nullptr || name == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::string_view text(line, length);
  std::string_view wanted = name;
  // The "[" test runs first, which keeps substr(1) in range; a short line such as "[ab" checked
  // against "abc" yields a shorter view and fails the compare.
  if (!text.starts_with('[') || text.substr(1, wanted.size()) != wanted) return 0;
  text.remove_prefix(1 + wanted.size());
  if (!text.starts_with(']')) return 0;
  for (char c : text.substr(1)) {
    if (!std::isspace(static_cast<unsigned char>(c))) return 0;
  }
  return 1;
}
