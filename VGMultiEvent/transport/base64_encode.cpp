/*
 * Encodes a NUL-terminated string as standard Base64 into a malloc'd buffer that the caller frees,
 * and returns nullptr when allocation fails.
 */
#include "base64_encode.h"

#include <cstdlib>
#include <cstring>

char *Base64Encode(const char *text) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto *bytes = reinterpret_cast<const unsigned char *>(text);
  const size_t length = std::strlen(text);
  // Each started group of 3 bytes makes 4 characters, plus one for the terminator: 4 bytes need 2
  // groups, so 8 characters and 9 bytes.
  char *out = static_cast<char *>(std::malloc((length + 2) / 3 * 4 + 1));
  if (out == nullptr) return nullptr;
  char *write = out;
  for (size_t i = 0; i < length; i += 3) {
    const size_t left = length - i;
    // A short last group is zero-filled and padded with '='; one leftover byte gives two
    // characters and '=='.
    const unsigned group = bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
    *write++ = kAlphabet[group >> 18 & 63];
    *write++ = kAlphabet[group >> 12 & 63];
    *write++ = left > 1 ? kAlphabet[group >> 6 & 63] : '=';
    *write++ = left > 2 ? kAlphabet[group & 63] : '=';
  }
  *write = '\0';
  return out;
}
