/*
 * Hands names to a UserValidListChecker, which fills buffer and size.
 */
#include "group_store_internal.h"

int VELTUserGetValidUserList(const char *const *names, char **buffer, int *size) {
  UserValidListChecker memberCheck;
  return memberCheck.Check(names, buffer, size);
}
