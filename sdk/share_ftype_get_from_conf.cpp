/*
 * Maps Samba's "guest ok" and "writeable" values to a share type: yes/yes is read-write, yes/no is
 * read-only and no/no is no-access.
 */
#include <cstring>

#include "velt/share.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int ShareFTypeGetFromConf(const char *guestOk, const char *writeable) {
  if (guestOk == nullptr || writeable == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  bool guest = strcmp(guestOk, "yes") == 0, write = strcmp(writeable, "yes") == 0;
  if (guest && write) return VELT_SHARE_READ_WRITE;
  if (guest && strcmp(writeable, "no") == 0) return VELT_SHARE_READ_ONLY;
  if (strcmp(guestOk, "no") == 0 && strcmp(writeable, "no") == 0) return VELT_SHARE_NO_ACCESS;
  // Any other pair, such as no/yes or a value that is neither yes nor no, is a bad parameter.
  VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
  return -1;
}
