/*
 * Internal helpers that turn a NUL-terminated UTF-8 text into a new malloc'd NUL-terminated UTF-16
 * buffer, plain or uppercased, and return its length in units. The caller owns the buffer and
 * frees it. On any failure the out pointer stays null and -1 is returned after an error is set.
 */
#include <unicode/ustring.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "unicode_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_utf8_to_utf16";

int VLIBIUnicodeUTF8ToUTF16(const char *text, UChar **units) {
  *units = nullptr;
  size_t bytes = strlen(text);
  // Keeps 2 * bytes + 1 within int so that the capacity and the malloc size cannot overflow.
  if (bytes > (INT_MAX - 1) / 2) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  // UTF-8 never yields more UTF-16 units than it has bytes, so this always leaves room for the
  // text and its NUL.
  int capacity = static_cast<int>(2 * bytes + 1);
  auto *buffer = static_cast<UChar *>(malloc(sizeof(UChar) * capacity));
  if (buffer == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(buffer, capacity, &length, text, static_cast<int32_t>(bytes), &status);
  // Malformed UTF-8 makes u_strFromUTF8 fail, and it is reported as a conversion error.
  if (U_FAILURE(status)) {
    free(buffer);
    VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
    return -1;
  }
  *units = buffer;
  return length;
}

int VLIBIUnicodeUTF8ToUpperUTF16(const char *text, UChar **upper) {
  *upper = nullptr;
  UChar *units = nullptr;
  int length = VLIBIUnicodeUTF8ToUTF16(text, &units);
  if (length < 0) return -1;
  // Case mapping that needs more room than length + 1 is handled by VLIBUnicodeUTF16StrUpper,
  // which reallocs buffer through &buffer.
  int capacity = length + 1;
  auto *buffer = static_cast<UChar *>(malloc(sizeof(UChar) * capacity));
  if (buffer == nullptr) {
    free(units);
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  int upperLength = VLIBUnicodeUTF16StrUpper(units, &buffer, capacity);
  free(units);
  if (upperLength < 0) {
    // buffer may by now be the block that realloc returned, which is why it is freed here and not
    // the original block.
    free(buffer);
    return -1;
  }
  *upper = buffer;
  return upperLength;
}
