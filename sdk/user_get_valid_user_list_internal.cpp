/*
 * Passes the names and both open stores to UserValidListFilter, with UserValidListDomainAsk taken
 * from the same stores.
 */
#include "group_store_internal.h"

int UserGetValidUserListInternal(const char *const *names, char **buffer, int *size, VELTGROUPDB *groups,
                                 VELTUSERDB *users) {
  return UserValidListFilter(names, buffer, size, groups, users, UserValidListDomainAsk(groups, users));
}
