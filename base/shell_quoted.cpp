/*
 * Single-quotes text for a shell, turning each embedded quote into '\'' so the quoting closes,
 * escapes the quote and reopens.
 */
#include "vlib/str.h"

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}
