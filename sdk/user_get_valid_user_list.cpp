#include "velt/group.h"
#include "velt/user.h"
#include "vlib/error.h"

int VELTUserGetValidUserList(const char *const *names, char **buffer, int *size) {
  if (names == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  VELTUSERDB *users = VELTUserDBOpen();
  if (users == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, __FILE_NAME__, __LINE__);
    return -1;
  }
  int result = UserGetValidUserListInternal(names, buffer, size, nullptr, users);
  VELTUserDBClose(users);
  return result;
}
