#include "velt/account.h"
#include "vlib/error.h"

int VELTUserSet(const char *oldName, VELTUSER *user) {
  if (user == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  const char *oldNames[] = {oldName};
  VELTUSER *users[] = {user};
  return VELTUserSetMany(oldNames, users, 1);
}
