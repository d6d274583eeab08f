// Splitting of header lines into tokens the way the appliance's replies are
// read: separators are single characters, runs of them are skipped before a
// token, and exactly one separator ends a token.
#pragma once

#include <optional>
#include <string_view>

struct TextToken {
  std::string_view text;  // the token, never empty
  std::string_view rest;  // what follows the one separator that ended it
};

// The first token of text at the given separator characters, or nothing when
// text holds only separators.
std::optional<TextToken> NextToken(std::string_view text, std::string_view separators);

// A to Z become a to z; every other byte, whatever the locale, stays.
char LowerAscii(char c);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
