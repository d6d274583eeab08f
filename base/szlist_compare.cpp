/*
 * Gives the two list orders as -1, 0 or 1. The case-insensitive order falls back to UTF-8
 * validity, then to bytes, when the Unicode compare returns -2.
 */
#include <unicode/ustring.h>

#include <cstring>

#include "szlist_internal.h"
#include "vlib/unicode.h"

namespace {

bool isValidUTF8(const char *text) {
  UErrorCode status = U_ZERO_ERROR;
  // A preflight with no buffer: valid text yields an overflow or not-terminated status, invalid
  // bytes an error status.
  u_strFromUTF8(nullptr, 0, nullptr, text, -1, &status);
  return status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING || U_SUCCESS(status);
}

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

int VLIBISzListCmp(const char *a, const char *b) { return sign(strcmp(a, b)); }

int VLIBISzListCaseCmp(const char *a, const char *b) {
  int result = VLIBUnicodeUTF8StrCaseCmp(a, b);
  if (result != -2) return result;
  bool validA = isValidUTF8(a);
  bool validB = isValidUTF8(b);
  if (validA != validB) return validA ? -1 : 1;
  return sign(strcmp(a, b));
}
