#include <cstring>

#include "account_name_rule.h"
#include "user_store_internal.h"
#include "velt/user.h"

namespace {

// "." and ".." name no folder of their own: the home of ".." would be
// "/var/services/homes/..", the parent of every home folder.
bool IsDotName(const char *name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

}  // namespace

int UserNameIsStorable(const char *name) { return AccountNameRuleCheck(name, VELT_USER_NAME_MAX_CHARACTERS); }

int VELTUserNameIsValid(const char *name) {
  return UserNameIsStorable(name) == 1 && !AccountNameHasFoldedRun(name) && !IsDotName(name) ? 1 : 0;
}
