/*
 * Hashes by summing little-endian 32-bit words, with words swapped on big-endian hosts so every
 * host gives the same sum. Example: "abcde" gives 0x64636261 + 0x65 = 0x646362C6.
 */
#include <bit>
#include <cstring>

#include "szhash_internal.h"

uint32_t VLIBISzHashKey(const char *key, size_t length) {
  uint32_t sum = 0;
  size_t at = 0;
  for (; at + 4 <= length; at += 4) {
    uint32_t word;
    memcpy(&word, key + at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
    sum += word;
  }
  uint32_t last = 0;
  for (size_t byte = 0; at + byte < length; ++byte) {
    last |= static_cast<uint32_t>(static_cast<unsigned char>(key[at + byte])) << (8 * byte);
  }
  return sum + last;
}
