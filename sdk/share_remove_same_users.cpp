/*
 * Removes duplicate and empty entries from a comma-separated list in place. It returns 1 on
 * success, 0 for an empty text and -1 for NULL input or a failed allocation or hash step.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

int RemoveSameUsers(char *users) {
  if (users == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (users[0] == '\0') return 0;
  VLIBSZHASH *seen = VLIBSzHashAlloc(VLIB_SZHASH_MIN_HEAP);
  VLIBSZLIST *keys = PslVLIBSzListAlloc(VLIB_SZLIST_MIN_SIZE);
  int result = seen != nullptr && keys != nullptr ? 1 : -1;
  for (char *rest = users; result == 1 && rest != nullptr;) {
    // strsep writes NULs into users as it splits. The joined result is later copied back over
    // them.
    char *entry = strsep(&rest, ",");
    if (entry[0] != '\0' && VLIBSzHashSetValue(&seen, entry, "") < 0) result = -1;
  }
  // The result keeps the order in which VLIBSzHashEnumKey returns the keys.
  int count = result == 1 ? VLIBSzHashEnumKey(seen, &keys) : -1;
  if (count < 0) result = -1;
  if (result == 1) {
    // The joined keys are never longer than the text they came from.
    std::string joined;
    for (int i = 0; i < count; ++i) joined += (i > 0 ? "," : "") + std::string(SzVLIBSzListGet(keys, i));
    memcpy(users, joined.c_str(), joined.size() + 1);
  }
  VLIBSzHashFree(seen);
  VLIBSzListFree(keys);
  return result;
}
