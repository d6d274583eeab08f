// Prints what the base library's Unicode functions answer for a fixed set
// of texts, one line per call, with the error code of every failure. The
// host build and the arm build (under qemu, with the data package read at
// run time) must print the same lines.
#include <cstdio>
#include <string>

#include "vlib/error.h"
#include "vlib/unicode.h"

namespace {

// The texts as hexadecimal bytes, so that every line is plain ASCII.
std::string Hex(const char *text, int length) {
  std::string hex;
  char byte[3];
  for (int i = 0; i < length; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(text[i]));
    hex += byte;
  }
  return hex;
}

void PrintResult(const char *call, int index, int result, const char *out) {
  if (result < 0) {
    std::printf("%s %d: %d code 0x%04X\n", call, index, result, static_cast<unsigned>(VLIBErrGet()));
  } else {
    std::printf("%s %d: %d %s\n", call, index, result, out == nullptr ? "" : Hex(out, result).c_str());
  }
}

}  // namespace

int main() {
  const char *texts[] = {
      "admin",
      "stra\xC3\x9F"
      "e",                                     // sharp s grows to "SS"
      "\xC5\x89",                              // U+0149 grows to two code points
      "\xC3\xA9t\xC3\xA9",                     // accented Latin
      "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD",      // Cyrillic
      "\xCE\xB1\xCE\xB2\xCE\xB3",              // Greek
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",  // Japanese
      "\xED\x95\x9C\xEA\xB5\xAD",              // Korean
      "\xE4\xB8\xAD\xE6\x96\x87",              // Chinese
      "\xFF",                                  // not UTF-8
  };
  const int count = static_cast<int>(sizeof texts / sizeof texts[0]);
  char out[256];
  for (int i = 0; i < count; ++i) {
    int upper = VLIBUnicodeUTF8StrUpper(texts[i], out, sizeof out);
    PrintResult("upper", i, upper, out);
    PrintResult("count", i, VLIBUnicodeUTF8StrCountChar(texts[i]), nullptr);
    for (int j = 0; j < count; ++j) {
      int order = VLIBUnicodeUTF8StrCaseCmp(texts[i], texts[j]);
      std::printf("compare %d %d: %d", i, j, order);
      if (order == -2) std::printf(" code 0x%04X", static_cast<unsigned>(VLIBErrGet()));
      std::printf("\n");
    }
    for (int converter = 0; converter < VLIB_CONVERTER_COUNT; ++converter) {
      int converted = VLIBUnicodeStrUTF8ToCP(converter, texts[i], out, sizeof out);
      std::printf("converter %d ", converter);
      PrintResult("text", i, converted, out);
    }
  }
  return 0;
}
