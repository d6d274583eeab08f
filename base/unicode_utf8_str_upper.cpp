/*
 * Uppercases a UTF-8 text into UTF-8 and returns its byte length without the terminator, or -1.
 * The text goes through uppercased UTF-16 and then u_strToUTF8 into a scratch buffer before
 * VLIBIUnicodeDeliver hands it to out.
 */
#include <unicode/ustring.h>

#include <cstdlib>

#include "unicode_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_utf8_str_upper";

int VLIBUnicodeUTF8StrUpper(const char *text, char *out, int size) {
  if (text == nullptr || size < 0 || (out == nullptr && size > 0)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  UChar *upper = nullptr;
  int upperLength = VLIBIUnicodeUTF8ToUpperUTF16(text, &upper);
  if (upperLength < 0) return -1;
  // For example, 2 units give 7 bytes: 6 for the text and 1 for the NUL.
  int capacity = 3 * upperLength + 1;  // a UTF-16 unit never needs more than 3 UTF-8 bytes
  auto *utf8 = static_cast<char *>(malloc(capacity));
  if (utf8 == nullptr) {
    free(upper);
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8(utf8, capacity, &length, upper, upperLength, &status);
  free(upper);
  if (U_FAILURE(status)) {
    free(utf8);
    VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
    return -1;
  }
  VLIBIUnicodeDeliver(utf8, length, out, size);
  free(utf8);
  // As in the code-page conversion, the length is returned whatever size was, so a null out with
  // size 0 asks for the length alone.
  return length;
}
