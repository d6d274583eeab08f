// Dotted IPv4 text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "velt/net.h"

// The low bit of the first byte picks the reader; the remaining bytes are its text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.substr(0, text.find('\0'));
  int numbers[4] = {};
  int parts = VELTNetSepIP(text.c_str(), numbers);
  if (parts < 0 || parts > 4) std::abort();
  int host = VELTNetIsIPAddr(text.c_str());
  // A nonzero answer from VELTNetIsIPAddr must come with four parts, a first number from 1 to 223
  // and a last number of at most 254.
  if (host != 0 && (parts != 4 || numbers[0] < 1 || numbers[0] > 223 || numbers[3] > 254)) std::abort();
  return 0;
}
