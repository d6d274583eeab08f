/*
 * Computes the SMB MD4 hash of a password. The UTF-8 text is decoded character by character into
 * UTF-16 little-endian code units, at most kMaxUnits of them, and Md4Digest runs over those bytes.
 * Decoding stops at the first undecodable character and at the first character whose units would
 * not fit. Either way the hash covers the units gathered before it, and the result is still 0.
 */
#include <syslog.h>

#include <cstdint>
#include <cstring>

#include "password_hash_internal.h"
#include "velt/password_hash.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

namespace {

constexpr int kMaxUnits = 127;

// Decodes one UTF-8 character at text; returns its byte length (0 when it
// cannot be decoded) and its code point.
int DecodeCharacter(const unsigned char *text, uint32_t *codePoint) {
  // continuation(i) tests for a 10xxxxxx byte. Each && chain stops at the first failed test, so a
  // terminating NUL, which is never a continuation byte, keeps the reads inside the string.
  auto continuation = [&](int i) { return (text[i] & 0xC0) == 0x80; };
  if (text[0] < 0x80) {
    *codePoint = text[0];
    return 1;
  }
  if ((text[0] & 0xE0) == 0xC0 && continuation(1)) {
    *codePoint = (text[0] & 0x1Fu) << 6 | (text[1] & 0x3Fu);
    return 2;
  }
  if ((text[0] & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
    *codePoint = (text[0] & 0x0Fu) << 12 | (text[1] & 0x3Fu) << 6 | (text[2] & 0x3Fu);
    return 3;
  }
  if ((text[0] & 0xF8) == 0xF0 && continuation(1) && continuation(2) && continuation(3)) {
    *codePoint = (text[0] & 0x07u) << 18 | (text[1] & 0x3Fu) << 12 | (text[2] & 0x3Fu) << 6 | (text[3] & 0x3Fu);
    // Four-byte forms are accepted only from 0x10000 to 0x10FFFF, so overlong or too large values
    // give 0.
    return *codePoint >= 0x10000 && *codePoint <= 0x10FFFF ? 4 : 0;
  }
  return 0;
}

}  // namespace

int VELTEncodingSmbMD4Hash(const char *password, unsigned char *output, int outputSize) {
  if (HashArgumentsCheck(password, output, outputSize) != 0) return -1;
  unsigned char units[2 * kMaxUnits];
  int count = 0;
  const auto *text = reinterpret_cast<const unsigned char *>(password);
  for (int character = 0; *text != '\0'; ++character) {
    uint32_t codePoint = 0;
    int length = DecodeCharacter(text, &codePoint);
    if (length == 0) {
      // The position only: the password itself never reaches the log.
      syslog(LOG_ERR, "%s:%d undecodable UTF-8 at character %d, the hash covers the text before it", kSource, __LINE__,
             character);
      break;
    }
    // Outside the Basic Multilingual Plane a character takes a surrogate pair.
    uint16_t pair[2];
    int needed = 1;
    if (codePoint >= 0x10000) {
      // Example: U+1F600 minus 0x10000 is 0xF600. Its top ten bits, 0x3D, give 0xD83D, and its low
      // ten bits, 0x200, give 0xDE00.
      pair[0] = static_cast<uint16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      pair[1] = static_cast<uint16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
      needed = 2;
    } else {
      pair[0] = static_cast<uint16_t>(codePoint);
    }
    // A pair that would overflow is dropped whole rather than split.
    if (count + needed > kMaxUnits) break;
    for (int i = 0; i < needed; ++i, ++count) {
      units[2 * count] = static_cast<unsigned char>(pair[i]);
      units[2 * count + 1] = static_cast<unsigned char>(pair[i] >> 8);
    }
    text += length;
  }
  Md4Digest(units, static_cast<size_t>(2 * count), output);
  memset(units, 0, sizeof units);
  return 0;
}
