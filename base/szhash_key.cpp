#include <cstring>

#include "szhash_internal.h"

int VLIBISzHashKey(const char *key, int slots) {
  uint32_t sum = 0;
  size_t length = strlen(key);
  for (size_t i = 0; i < length; i += 4) {
    uint32_t word = 0;
    for (size_t byte = 0; byte < 4 && i + byte < length; ++byte) {
      word |= static_cast<uint32_t>(static_cast<unsigned char>(key[i + byte])) << (8 * byte);
    }
    sum += word;
  }
  return static_cast<int>(sum % static_cast<uint32_t>(slots));
}
