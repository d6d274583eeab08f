/*
 * Sets one user by passing it and its old name to VELTUserSetMany as one-element arrays; a null
 * user is refused.
 */
#include "velt/account.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserSet(const char *oldName, VELTUSER *user) {
  if (user == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  const char *oldNames[] = {oldName};
  VELTUSER *users[] = {user};
  return VELTUserSetMany(oldNames, users, 1);
}
