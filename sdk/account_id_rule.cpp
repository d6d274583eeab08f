/*
 * Decides whether an account may take a new uid or gid, logging each refusal with its source and
 * line and setting the bad-parameter error before it returns false.
 */
#include "account_id_rule.h"

#include <syslog.h>

#include <cstring>

#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

bool AccountIdMayChange(const char *kind, const char *name, bool systemAccount, int storedId, int id) {
  if (id == storedId) return true;
  if (systemAccount) {
    syslog(LOG_NOTICE, "%s:%d system account [%s] keeps its %s %d.", kSource, __LINE__, name, kind, storedId);
  } else if (id < 0) {
    syslog(LOG_NOTICE, "%s:%d [%s] may not hold %s %d.", kSource, __LINE__, name, kind, id);
  } else if (id == 0 && strcmp(name, "root") != 0) {
    syslog(LOG_NOTICE, "%s:%d [%s] may not hold %s 0.", kSource, __LINE__, name, kind);
  } else {
    return true;
  }
  // Reached only through the three refusing branches.
  VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
  return false;
}
