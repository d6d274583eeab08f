#include <cstring>

#include "vlib/error.h"
#include "vlib/str.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

int VLIBStrTrimSpace(char *text, char *out) {
  if (text == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "str_trim_space", __LINE__);
    return -1;
  }
  size_t length = strlen(text);
  if (out != nullptr && out > text && out <= text + length) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "str_trim_space", __LINE__);
    return -1;
  }
  const char *begin = text;
  const char *end = text + length;
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  if (end - begin >= 2 && *begin == '"' && end[-1] == '"') {
    ++begin;
    --end;
  }
  char *target = out != nullptr ? out : text;
  size_t kept = end - begin;
  memmove(target, begin, kept);
  target[kept] = '\0';
  return static_cast<int>(kept);
}
