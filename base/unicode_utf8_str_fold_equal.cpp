#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstdlib>

#include "unicode_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_utf8_str_fold_equal";

int VLIBUnicodeUTF8StrFoldEqual(const char *a, const char *b) {
  if (a == nullptr || b == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  UChar *unitsA = nullptr;
  UChar *unitsB = nullptr;
  int lengthA = VLIBIUnicodeUTF8ToUTF16(a, &unitsA);
  int lengthB = lengthA < 0 ? -1 : VLIBIUnicodeUTF8ToUTF16(b, &unitsB);
  int result = -1;
  if (lengthA >= 0 && lengthB >= 0) {
    // Code point by code point, each folded alone: simple folding never
    // makes one character of two (ß stays ß) nor folds the dotless ı.
    int atA = 0, atB = 0;
    result = 1;
    while (result == 1 && atA < lengthA && atB < lengthB) {
      UChar32 charA, charB;
      U16_NEXT(unitsA, atA, lengthA, charA);
      U16_NEXT(unitsB, atB, lengthB, charB);
      if (u_foldCase(charA, U_FOLD_CASE_DEFAULT) != u_foldCase(charB, U_FOLD_CASE_DEFAULT)) result = 0;
    }
    if (atA < lengthA || atB < lengthB) result = 0;
  }
  free(unitsA);
  free(unitsB);
  return result;
}
