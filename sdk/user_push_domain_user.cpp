/*
 * Adds a domain user name, meaning one that holds a backslash, to a list once, using seen to skip
 * repeats. Returns 1 when pushed, 0 when skipped, -1 on failure. For example, "ann" is skipped and
 * "DOM\ann" is pushed the first time only.
 */
#include <syslog.h>

#include <cstring>

#include "velt/account.h"
#include "vlib/error.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

int UserPushDomainUser(const char *name, VLIBSZLIST **list, VLIBSZHASH **seen) {
  if (name == nullptr || list == nullptr || seen == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (strchr(name, '\\') == nullptr || SzVLIBSzHashGetValue(*seen, name) != nullptr) return 0;
  if (VLIBSzHashSetValue(seen, name, name) == -1) {
    syslog(LOG_ERR, "%s:%d HashSetValue %s fail", kSource, __LINE__, name);
    return -1;
  }
  if (VLIBSzListPush(list, name) == -1) {
    syslog(LOG_ERR, "%s:%d ListPush %s fail", kSource, __LINE__, name);
    return -1;
  }
  return 1;
}
