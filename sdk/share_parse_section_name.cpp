/*
 * Copies the section name from a header line into buffer. It takes the text after the first '[',
 * or the whole line if there is none, cut to size-1 bytes and then at the last ']'.
 */
#include <algorithm>
#include <cstring>

#include "velt/share.h"
#include "vlib/error.h"

constexpr const char *kSource = "share_parse_section_name";

int VELTShareParseSectionName(const char *line, char *buffer, int size) {
  if (line == nullptr || buffer == nullptr || size < 1) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  const char *open = std::strchr(line, '[');
  const char *name = open == nullptr ? line : open + 1;
  size_t length = std::min(std::strlen(name), static_cast<size_t>(size - 1));
  std::memcpy(buffer, name, length);
  buffer[length] = '\0';
  // For example, "[docs] ; x" gives "docs". A name cut before its ']' keeps its tail.
  if (char *close = std::strrchr(buffer, ']')) *close = '\0';
  // A section without a name cannot be told apart or written back.
  if (buffer[0] == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  return 0;
}
