/*
 * Compares two UTF-8 texts without regard to case and returns -1, 0 or 1, or -2 on error. Both
 * texts are uppercased to UTF-16, ordered with the collator from VLIBUnicodeOpenCollator, and a
 * collation tie falls back to code-point order.
 */
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstdlib>

#include "unicode_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_utf8_str_case_cmp";

int VLIBUnicodeUTF8StrCaseCmp(const char *a, const char *b) {
  if (a == nullptr || b == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -2;
  }
  UCollator *collator = VLIBUnicodeOpenCollator();
  if (collator == nullptr) return -2;
  UChar *upperA = nullptr;
  UChar *upperB = nullptr;
  int lengthA = VLIBIUnicodeUTF8ToUpperUTF16(a, &upperA);
  // The second text is not converted when the first already failed.
  int lengthB = lengthA < 0 ? -1 : VLIBIUnicodeUTF8ToUpperUTF16(b, &upperB);
  int result = -2;
  if (lengthA >= 0 && lengthB >= 0) {
    result = ucol_strcoll(collator, upperA, lengthA, upperB, lengthB);
    // Collation ignores some characters and folds others together; two
    // different names must still never pass for each other.
    if (result == UCOL_EQUAL) result = u_strCompare(upperA, lengthA, upperB, lengthB, true);
    // Collation and u_strCompare may return any sign and size, so the result is reduced to -1, 0
    // or 1.
    result = (result > 0) - (result < 0);
  }
  // Both buffers are freed on every path. An unconverted one is still null, and freeing null does
  // nothing.
  free(upperA);
  free(upperB);
  return result;
}
