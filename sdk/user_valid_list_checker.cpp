/*
 * On its first Check, opens the user store and reads the domain state, then keeps both for every
 * later Check; the destructor closes the store.
 */
#include "group_store_internal.h"
#include "velt/user.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

UserValidListChecker::~UserValidListChecker() {
  if (users_ != nullptr) VELTUserDBClose(users_);
}

int UserValidListChecker::Check(const char *const *names, char **buffer, int *size) {
  if (names == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (users_ == nullptr) {
    users_ = VELTUserDBOpen();
    if (users_ == nullptr) {
      VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
      return -1;
    }
    domain_ = UserValidListDomainAsk(nullptr, users_);
  }
  // No group store is given, so any "@group" entry makes the filter fail with a parse error.
  return UserValidListFilter(names, buffer, size, nullptr, users_, domain_);
}
