/*
 * Returns 1 when text contains "$1$" followed by at least ten more characters, otherwise 0. Null
 * text sets a bad-parameter error and returns 0.
 */
#include <cstring>

#include "velt/password_hash.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserIsPasswdMD5Encrypt(const char *text) {
  if (text == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return 0;
  }
  const char *marker = strstr(text, "$1$");
  return marker != nullptr && strlen(marker) > 12 ? 1 : 0;
}
