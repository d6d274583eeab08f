#include <climits>
#include <cstdlib>
#include <cstring>

#include "velt/net.h"
#include "vlib/error.h"

constexpr const char *kSource = "net_sep_ip";

namespace {

// The longest text read: a dotted address of four numbers in any notation
// strtol takes fits easily; a longer text is no address.
constexpr size_t kTextLimit = 31;

}  // namespace

int VELTNetSepIP(const char *text, int numbers[4]) {
  if (text == nullptr || numbers == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Reading only the first characters of a longer text would take
  // "1.2.3.0000...4junk" for the address its first 31 characters spell.
  if (strnlen(text, kTextLimit + 1) > kTextLimit) {
    VLIBErrSet(VLIB_ERR_NOT_IPV4, kSource, __LINE__);
    return 0;
  }
  const char *cursor = text;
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
  VLIBErrSet(VLIB_ERR_NOT_IPV4, kSource, __LINE__);
  return dotted;
}
