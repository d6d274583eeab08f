#include <syslog.h>

#include "account_session.h"
#include "user_store_internal.h"
#include "velt/account.h"
#include "vlib/error.h"
#include "vlib/lock.h"

int VELTUserGet(const char *name, VELTUSER **user) {
  if (name == nullptr || user == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  char key[VELT_USER_KEY_MAX];
  if (UserKeyFromName(name, key) < 0) {
    syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed, str=%s", __FILE_NAME__, __LINE__, name);
    return -1;
  }
  AccountSession session(VLIB_LOCK_PW | VLIB_LOCK_SHARED);
  if (!session.ok()) return session.Finish(-1);
  return session.Finish(VELTUserDBGet(session.store(), key, user));
}
