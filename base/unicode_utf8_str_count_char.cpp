/*
 * Counts the code points of a UTF-8 text by way of UTF-16, so a surrogate pair counts once: a
 * 4-byte emoji becomes 2 units and counts as 1. Returns -1 on bad input.
 */
#include <unicode/ustring.h>

#include <cstdlib>

#include "unicode_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_utf8_str_count_char";

int VLIBUnicodeUTF8StrCountChar(const char *text) {
  if (text == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  UChar *units = nullptr;
  int length = VLIBIUnicodeUTF8ToUTF16(text, &units);
  if (length < 0) return -1;
  int count = u_countChar32(units, length);
  free(units);
  return count;
}
