/*
 * Returns the current user's name in a static buffer that each call overwrites. The name comes
 * from USERNAME, or else from the effective uid's account, with root shown as admin. The buffer is
 * empty when neither source gives a name. strncpy and the forced terminator keep at most size - 1
 * bytes.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "velt/user.h"
#include "velt/log.h"

namespace {

void CopyName(char *buffer, size_t size, const char *name) {
  // The appliance shows its root account as the administrator.
  if (std::strcmp(name, "root") == 0) name = "admin";
  std::strncpy(buffer, name, size - 1);
  buffer[size - 1] = '\0';
}

}  // namespace

const char *LogUserNameGet(void) {
  static char name[256];
  name[0] = '\0';
  if (const char *fromEnvironment = std::getenv("USERNAME")) {
    CopyName(name, sizeof name, fromEnvironment);
    return name;
  }
  VELTUSER *user = nullptr;
  if (VELTUserGetByUid(geteuid(), &user) >= 0 && user != nullptr && user->szName != nullptr)
    CopyName(name, sizeof name, user->szName);
  VELTUserFree(user);
  return name;
}
