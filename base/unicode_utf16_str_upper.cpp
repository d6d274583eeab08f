/*
 * Uppercases a NUL-terminated UTF-16 text with the locale from VLIBUnicodeGetLocale into the
 * caller's heap buffer *buffer, which holds capacity units. When the result and its terminator do
 * not fit, the buffer is grown with realloc and *buffer is updated, so *buffer must come from
 * malloc. Returns the length in units without the terminator, or -1.
 */
#include <unicode/ustring.h>

#include <cstdlib>

#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_utf16_str_upper";

int VLIBUnicodeUTF16StrUpper(const UChar *text, UChar **buffer, int capacity) {
  if (text == nullptr || buffer == nullptr || *buffer == nullptr || capacity <= 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  const char *locale = nullptr;
  if (VLIBUnicodeGetLocale(nullptr, &locale) < 0) return -1;
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = u_strToUpper(*buffer, capacity, text, -1, locale, &status);
  // Success with length == capacity means ICU wrote the text without its NUL. For example,
  // "straße" with capacity 4 uppercases to "STRASSE" (7 units): the call overflows and reports 7,
  // and the buffer grows to 8.
  if (status == U_BUFFER_OVERFLOW_ERROR || (U_SUCCESS(status) && length >= capacity)) {
    // Full case mapping can lengthen a text: grow once to the reported size.
    auto *grown = static_cast<UChar *>(realloc(*buffer, sizeof(UChar) * (length + 1)));
    if (grown == nullptr) {
      VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
      // On failure *buffer still points at the old block, which the caller keeps and must free.
      return -1;
    }
    *buffer = grown;
    status = U_ZERO_ERROR;
    length = u_strToUpper(*buffer, length + 1, text, -1, locale, &status);
  }
  if (U_FAILURE(status)) {
    VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
    return -1;
  }
  return length;
}
