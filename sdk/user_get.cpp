#include <syslog.h>

#include "account_session.h"
#include "user_store_internal.h"
#include "velt/account.h"
#include "vlib/error.h"
#include "vlib/lock.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserGet(const char *name, VELTUSER **user) {
  if (name == nullptr || user == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  char key[VELT_USER_KEY_MAX];
  if (UserKeyFromName(name, key) < 0) {
    syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed, str=%s", kSource, __LINE__, name);
    return -1;
  }
  AccountSession session(VLIB_LOCK_PW | VLIB_LOCK_SHARED);
  if (!session.ok()) return session.Finish(-1);
  int result = VELTUserDBGet(session.store(), key, user);
  // Two names with one upper-cased form ("admın" and "admin") are two
  // names to every reader that compares bytes: only the stored name, up to
  // simple case folding, answers.
  if (result == 0 && VLIBUnicodeUTF8StrFoldEqual((*user)->szName, name) != 1) {
    VELTUserFree(*user);
    *user = nullptr;
    VLIBErrSet(VLIB_ERR_USER_NOT_FOUND, kSource, __LINE__);
    result = -1;
  }
  return session.Finish(result);
}
