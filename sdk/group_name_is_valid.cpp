/*
 * GroupNameIsStorable applies the account name rule with the group length limit.
 * VELTGroupNameIsValid also refuses names for which AccountNameHasFoldedRun holds.
 */
#include "account_name_rule.h"
#include "group_store_internal.h"
#include "velt/group.h"

int GroupNameIsStorable(const char *name) { return AccountNameRuleCheck(name, VELT_GROUP_NAME_MAX_CHARACTERS); }

int VELTGroupNameIsValid(const char *name) {
  return GroupNameIsStorable(name) == 1 && !AccountNameHasFoldedRun(name) ? 1 : 0;
}
