/*
 * Splits an sfdisk partition line into its first five blank- or tab-separated fields, then reads
 * start and sectors as decimal and the id as hexadecimal. Fewer than five fields, or an id that
 * ends the line, gives false.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "sfdisk_line.h"

namespace {
constexpr const char *kBlanks = " \t";
}

bool RCISfdiskLineParse(const char *line, unsigned *start, unsigned *id, long long *sectors) {
  std::string fields[5];
  const char *cursor = line;
  for (std::string &field : fields) {
    cursor += std::strspn(cursor, kBlanks);
    size_t length = std::strcspn(cursor, kBlanks);
    // An empty field means the line ended before five fields were found.
    if (length == 0) return false;
    field.assign(cursor, length);
    cursor += length;
  }
  // The id must be followed by a further column, not end the line.
  if (*cursor != ' ' && *cursor != '\t') return false;
  *start = static_cast<unsigned>(std::strtoul(fields[1].c_str(), nullptr, 10));
  *id = static_cast<unsigned>(std::strtoul(fields[4].c_str(), nullptr, 16));
  *sectors = static_cast<long long>(std::strtoull(fields[3].c_str(), nullptr, 10));
  return true;
}
