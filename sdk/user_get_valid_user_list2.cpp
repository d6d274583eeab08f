/*
 * Passes text and both open stores to UserValidListFromText, with UserValidListDomainAsk taken
 * from them.
 */
#include "group_store_internal.h"

int VELTUserGetValidUserList2(const char *text, char **buffer, int *size, VELTGROUPDB *groups, VELTUSERDB *users) {
  return UserValidListFromText(text, buffer, size, groups, users, UserValidListDomainAsk(groups, users));
}
