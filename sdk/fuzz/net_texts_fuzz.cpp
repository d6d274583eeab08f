// The kernel's network texts: "/proc/net/dev" (first byte even) and a
// bonding state text (odd), read from memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  bool bonding = data[0] & 1;
  // A one-byte input gives fmemopen a size of zero; a stream that cannot be opened ends the run at
  // the check below.
  char *text = static_cast<char *>(std::malloc(size));
  std::memcpy(text, data + 1, size - 1);
  std::FILE *file = fmemopen(text, size - 1, "r");
  if (file == nullptr) {
    std::free(text);
    return 0;
  }
  if (bonding) {
    VELTINetBondingPartnerKnown(file);
  } else {
    // Each name must be nonempty, must end within its 16-byte slot and must hold no ':'.
    char names[8][16];
    int count = VELTINetDevNamesRead(file, names, 8);
    if (count > 8) std::abort();
    for (int i = 0; i < count; ++i) {
      size_t length = strnlen(names[i], sizeof names[i]);
      if (length == 0 || length > 15 || std::strchr(names[i], ':') != nullptr) std::abort();
    }
  }
  std::fclose(file);
  std::free(text);
  return 0;
}
