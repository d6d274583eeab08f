#include <cstring>

#include "velt/password_hash.h"
#include "vlib/error.h"

int VELTUserIsPasswdMD5Encrypt(const char *text) {
  if (text == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return 0;
  }
  const char *marker = strstr(text, "$1$");
  return marker != nullptr && strlen(marker) > 12 ? 1 : 0;
}
