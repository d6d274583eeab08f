/*
 * Writes the "guest ok" and "writeable" values for a share type into two caller buffers. Each
 * buffer needs at least 4 bytes, the size of "yes" with its NUL.
 */
#include <cstring>

#include "velt/share.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int ShareFTypeSetToConf(int fType, char *guestOk, int guestOkSize, char *writeable, int writeableSize) {
  if (guestOk == nullptr || writeable == nullptr || guestOkSize < 4 || writeableSize < 4 || fType == 0) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // The bits are tested from the most restrictive down.
  const char *guest = nullptr, *write = nullptr;
  // A type with several bits set, such as NO_ACCESS together with READ_WRITE, writes no/no.
  if (fType & VELT_SHARE_NO_ACCESS) {
    guest = "no", write = "no";
  } else if (fType & VELT_SHARE_READ_WRITE) {
    guest = "yes", write = "yes";
  } else if (fType & VELT_SHARE_READ_ONLY) {
    guest = "yes", write = "no";
  } else {
    // A nonzero type with none of the three bits set is refused.
    VLIBErrSet(VLIB_ERR_SHARE_TYPE, kSource, __LINE__);
    return -1;
  }
  strcpy(guestOk, guest);
  strcpy(writeable, write);
  return 0;
}
