// A text quoted for the shell, for the tests and the harness that run a
// command line through system() or popen(): the paths they pass lie in the
// checkout, whose path may hold blanks and quotes.
#pragma once

#include <string>
#include <string_view>

// The text in single quotes, each ' in it written as '\''.
inline std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}
