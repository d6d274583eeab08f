/*
 * Upper-cases a share name into the store's key. A name whose upper-cased form fills the buffer,
 * or turns out empty, is refused as a bad share and leaves an empty key.
 */
#include "share_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

int ShareKeyFromName(const char *name, char *key) {
  if (name == nullptr || key == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  int length = VLIBUnicodeUTF8StrUpper(name, key, VELT_SHARE_KEY_MAX);
  if (length < 0) return -1;
  if (length >= VELT_SHARE_KEY_MAX || (name[0] != '\0' && key[0] == '\0')) {
    key[0] = '\0';
    VLIBErrSet(VLIB_ERR_BAD_SHARE, kSource, __LINE__);
    return -1;
  }
  return length;
}
