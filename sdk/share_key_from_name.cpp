#include "share_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

int ShareKeyFromName(const char *name, char *key) {
  if (name == nullptr || key == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  int length = VLIBUnicodeUTF8StrUpper(name, key, VELT_SHARE_KEY_MAX);
  if (length < 0) return -1;
  if (length >= VELT_SHARE_KEY_MAX || (name[0] != '\0' && key[0] == '\0')) {
    key[0] = '\0';
    VLIBErrSet(VLIB_ERR_BAD_SHARE, __FILE_NAME__, __LINE__);
    return -1;
  }
  return length;
}
