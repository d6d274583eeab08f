/*
 * Converts a NUL-terminated UTF-8 text into the encoding of the converter chosen by index and
 * returns the byte length of the result. For the UTF-8 index the text is handed over as it is. For
 * any other index it goes through UTF-16 (VLIBIUnicodeUTF8ToUTF16), then through ucnv_fromUChars
 * into a temporary heap buffer, and VLIBIUnicodeDeliver passes the bytes to out. The returned
 * length does not depend on size, so a caller can pass a null out with size 0 to learn how many
 * bytes to reserve. Failures return -1.
 */
#include <unicode/ucnv.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "unicode_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_str_utf8_to_cp";

int VLIBUnicodeStrUTF8ToCP(int index, const char *text, char *out, int size) {
  if (text == nullptr || size < 0 || (out == nullptr && size > 0)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // UTF-8 needs no converter: the result is the input bytes, and its length is strlen capped to
  // fit the int return.
  if (index == VLIB_CONVERTER_UTF8) {
    size_t length = strlen(text);
    if (length > INT_MAX) {
      VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
      return -1;
    }
    VLIBIUnicodeDeliver(text, static_cast<int>(length), out, size);
    return static_cast<int>(length);
  }
  UConverter *converter = VLIBUnicodeOpenConvertor(index);
  if (converter == nullptr) return -1;
  UChar *units = nullptr;
  int unitCount = VLIBIUnicodeUTF8ToUTF16(text, &units);
  // A failed conversion has already set the error and left units null, so there is nothing to
  // free.
  if (unitCount < 0) return -1;
  // Room for every unit at the converter's widest, plus what a converter may
  // add around the text (the byte order mark of UTF-16, shift sequences).
  long long capacity = static_cast<long long>(ucnv_getMaxCharSize(converter)) * (unitCount + 10) + 1;
  // For example, a widest character of 4 bytes and 5 units gives 4 * 15 + 1 = 61 bytes. A capacity
  // past INT_MAX cannot be passed as int32_t, so it is reported as out of memory.
  char *converted = capacity > INT_MAX ? nullptr : static_cast<char *>(malloc(capacity));
  if (converted == nullptr) {
    free(units);
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  UErrorCode status = U_ZERO_ERROR;
  int length = ucnv_fromUChars(converter, converted, static_cast<int32_t>(capacity), units, unitCount, &status);
  free(units);
  if (U_FAILURE(status)) {
    free(converted);
    VLIBErrSet(VLIB_ERR_CONVERSION, kSource, __LINE__);
    return -1;
  }
  // The units buffer is freed before the status check so that both paths release it exactly once.
  VLIBIUnicodeDeliver(converted, length, out, size);
  free(converted);
  return length;
}
