#include "account_name_rule.h"
#include "velt/user.h"

int VELTUserNameIsValid(const char *name) { return AccountNameRuleCheck(name, VELT_USER_NAME_MAX_CHARACTERS); }
