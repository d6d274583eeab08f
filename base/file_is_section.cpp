/*
 * Returns 1 when a line starts with "[" and, ignoring trailing blanks, ends with "]", else 0.
 */
#include <cctype>

#include "vlib/section.h"

int VLIBFileIsSection(const char *line, size_t length) {
  if (line == nullptr || length == 0 || line[0] != '[') return 0;
  while (length > 0 && std::isspace(static_cast<unsigned char>(line[length - 1]))) --length;
  return length > 1 && line[length - 1] == ']' ? 1 : 0;
}
