#include <cstring>

#include "base64_alphabet.h"
#include "vlib/str.h"

namespace {

constexpr int kResultBytes = 2048;  // at most 2047 characters and the terminator
static_assert((VLIB_BASE64_ONE_LINE_MAX + 2) / 3 * 4 < kResultBytes);

}  // namespace

char *SzBase64EncodeOneLine(const unsigned char *data, int length) {
  static char result[kResultBytes];
  memset(result, 0, sizeof result);
  if (data == nullptr || length < 0 || length > VLIB_BASE64_ONE_LINE_MAX) return nullptr;
  char *write = result;
  // The input is a text: a group starting with its terminator ends it.
  for (int at = 0; at < length && data[at] != 0; at += 3) {
    int count = length - at < 3 ? length - at : 3;
    unsigned int group = data[at] << 16 | (count > 1 ? data[at + 1] << 8 : 0) | (count > 2 ? data[at + 2] : 0);
    *write++ = VLIB_BASE64_ALPHABET[group >> 18 & 0x3F];
    *write++ = VLIB_BASE64_ALPHABET[group >> 12 & 0x3F];
    *write++ = count > 1 ? VLIB_BASE64_ALPHABET[group >> 6 & 0x3F] : '=';
    *write++ = count > 2 ? VLIB_BASE64_ALPHABET[group & 0x3F] : '=';
  }
  return result;
}
