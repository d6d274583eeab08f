/*
 * Replaces only the first occurrence of old in text. The result goes in place when out is NULL or
 * equals text, otherwise into out. Returns 1 when replaced, 0 when old is absent, or -1.
 */
#include <cstring>

#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = "str_replace";

int VLIBStrReplace(char *text, const char *old, const char *replacement, char *out, int capacity) {
  if (text == nullptr || old == nullptr || replacement == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  size_t textLength = strlen(text);
  size_t oldLength = strlen(old);
  size_t newLength = strlen(replacement);
  // This is checked before the search, so a short capacity fails even when old does not occur.
  // Example: "abcd" with "bc" replaced by "xyz" needs 4 - 2 + 3 + 1 = 6.
  long long required = static_cast<long long>(textLength) - oldLength + newLength + 1;
  if (capacity < required) {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    return -1;
  }
  char *found = strstr(text, old);
  if (found == nullptr) return 0;
  size_t head = found - text;
  const char *tail = found + oldLength;
  size_t tailLength = textLength - head - oldLength;
  if (out == nullptr || out == text) {
    // The tail moves first, with its terminator, so a replacement longer than old does not
    // overwrite it.
    memmove(text + head + newLength, tail, tailLength + 1);
    memcpy(text + head, replacement, newLength);
  } else {
    memmove(out, text, head);
    memcpy(out + head, replacement, newLength);
    memcpy(out + head + newLength, tail, tailLength + 1);
  }
  return 1;
}
