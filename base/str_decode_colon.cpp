/*
 * Reverses VLIBStrEncodeColon: ";," becomes ':' and ";;" becomes ';', written into a separate
 * buffer; returns the decoded length or -1.
 */
#include <cstring>

#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = "str_decode_colon";

int VLIBStrDecodeColon(const char *text, char *out, int capacity) {
  if (text == nullptr || out == nullptr || out == text) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Decoding never lengthens text, so the source length plus its terminator is always enough.
  if (static_cast<long long>(strlen(text)) + 1 > capacity) {
    VLIBErrSet(VLIB_ERR_BUFFER_SIZE, kSource, __LINE__);
    return -1;
  }
  char *write = out;
  for (const char *at = text; *at != '\0'; ++at) {
    if (*at != ';') {
      *write++ = *at;
    } else if (at[1] == ',') {
      *write++ = ':';
      ++at;
    } else if (at[1] == ';') {
      *write++ = ';';
      ++at;
    } else {
      break;  // a ';' that escapes nothing ends the text
    }
  }
  *write = '\0';
  // Example: "a;,b" gives "a:b" and returns 3; a lone trailing ';' is dropped.
  return static_cast<int>(write - out);
}
