#include <cstring>

#include "base64_alphabet.h"
#include "vlib/error.h"
#include "vlib/str.h"

constexpr const char *kSource = "base64_decode";

namespace {

int valueOf(char c) {
  const char *found = c != '\0' ? strchr(VLIB_BASE64_ALPHABET, c) : nullptr;
  return found ? static_cast<int>(found - VLIB_BASE64_ALPHABET) : -1;
}

// The sextets of one group of up to four characters; returns how many
// characters carry data (2 to 4), or 0 when the group is malformed.
int readGroup(const char *group, int available, bool lastGroup, int values[4]) {
  int data = 0;
  for (int i = 0; i < available; ++i) {
    if (group[i] == '=') {
      // Padding only at the end of the last group: "x=" or "==".
      bool padsToEnd = lastGroup && available == 4 && (i == 3 || (i == 2 && group[3] == '='));
      if (!padsToEnd) return 0;
      break;
    }
    values[i] = valueOf(group[i]);
    if (values[i] < 0) return 0;
    ++data;
  }
  return data >= 2 ? data : 0;
}

}  // namespace

int VLIBBase64Decode(const char *text, int length, unsigned char *out, int *outSize) {
  if (text == nullptr || out == nullptr || outSize == nullptr || length < 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return 0;
  }
  int capacity = *outSize;
  int written = 0;
  int at = 0;
  bool complete = true;
  while (at < length) {
    int available = length - at < 4 ? length - at : 4;
    int values[4] = {0, 0, 0, 0};
    int data = readGroup(text + at, available, at + 4 >= length, values);
    if (data == 0) {
      complete = false;
      break;
    }
    unsigned char bytes[3] = {static_cast<unsigned char>(values[0] << 2 | values[1] >> 4),
                              static_cast<unsigned char>(values[1] << 4 | values[2] >> 2),
                              static_cast<unsigned char>(values[2] << 6 | values[3])};
    for (int i = 0; i < data - 1; ++i) {
      if (written < capacity) out[written++] = bytes[i];  // bytes beyond the out size are dropped
    }
    if (available < 4) complete = false;
    at += available;
  }
  *outSize = written;
  return complete ? 1 : 0;
}
