/*
 * Escapes ':' as ";," and ';' as ";;", so the result holds no colon and decodes back with
 * VLIBStrDecodeColon.
 */
#include <cstring>

#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = "str_encode_colon";

int VLIBStrEncodeColon(const char *text, char *out, int capacity) {
  if (text == nullptr || out == nullptr || out == text) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  long long length = 0;
  // The output length is counted first, so nothing is written when out is too small.
  for (const char *at = text; *at != '\0'; ++at) length += (*at == ':' || *at == ';') ? 2 : 1;
  if (length + 1 > capacity) {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    return -1;
  }
  char *write = out;
  for (const char *at = text; *at != '\0'; ++at) {
    if (*at == ':') {
      *write++ = ';';
      *write++ = ',';
    } else if (*at == ';') {
      *write++ = ';';
      *write++ = ';';
    } else {
      *write++ = *at;
    }
  }
  *write = '\0';
  // Example: "a:b" needs a capacity of 5, writes "a;,b" and returns 4.
  return static_cast<int>(length);
}
