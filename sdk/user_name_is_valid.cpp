#include "account_name_rule.h"
#include "user_store_internal.h"
#include "velt/user.h"

int UserNameIsStorable(const char *name) { return AccountNameRuleCheck(name, VELT_USER_NAME_MAX_CHARACTERS); }

int VELTUserNameIsValid(const char *name) {
  return UserNameIsStorable(name) == 1 && !AccountNameHasFoldedRun(name) ? 1 : 0;
}
