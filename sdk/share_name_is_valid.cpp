#include "account_name_rule.h"
#include "velt/share.h"

// Checks a share name against the account name rule and the share's character limit.
int VELTShareNameIsValid(const char *name) { return AccountNameRuleCheck(name, VELT_SHARE_NAME_MAX_CHARACTERS); }
