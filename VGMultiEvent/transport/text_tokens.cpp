/*
 * Splits text into tokens at single-character separators and compares strings without regard to
 * ASCII case. Tracing NextToken("  a:b", " :"): the blanks before the token are skipped, 'a' is
 * ended by ':', that one ':' is used up, and rest is "b".
 */
#include "text_tokens.h"

#include <algorithm>

std::optional<TextToken> NextToken(std::string_view text, std::string_view separators) {
  const size_t start = text.find_first_not_of(separators);
  if (start == std::string_view::npos) return std::nullopt;
  const size_t end = text.find_first_of(separators, start);
  if (end == std::string_view::npos) return TextToken{text.substr(start), {}};
  return TextToken{text.substr(start, end - start), text.substr(end + 1)};
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}
