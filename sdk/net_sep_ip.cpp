#include <climits>
#include <cstdio>
#include <cstdlib>

#include "velt/net.h"
#include "vlib/error.h"

int VELTNetSepIP(const char *text, int numbers[4]) {
  if (text == nullptr || numbers == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, "net_sep_ip", __LINE__);
    return -1;
  }
  char copy[32];
  std::snprintf(copy, sizeof copy, "%s", text);
  const char *cursor = copy;
  int dotted = 0;
  for (int i = 0; i < 4; ++i) {
    char *end = nullptr;
    long long value = std::strtoll(cursor, &end, 0);
    if (end == cursor) break;
    // Clamped, so that a huge number reads the same on every width.
    numbers[i] = static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
    if (i == 3) {
      if (*end == '\0') return 4;
      break;
    }
    if (*end != '.') break;
    ++dotted;
    cursor = end + 1;
  }
  VLIBErrSet(VLIB_ERR_NOT_IPV4, "net_sep_ip", __LINE__);
  return dotted;
}
