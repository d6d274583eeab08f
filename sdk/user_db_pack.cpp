/*
 * Formats a user as a passwd line "name:x:uid:gid:desc:home:shell" into the caller's buffer,
 * growing it as needed. NULL text fields become empty, and snprintf measures the length before
 * writing. Returns the byte count including the NUL and sets *size to the allocated size.
 */
#include <syslog.h>

#include <cstdio>

#include "velt/user.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTUserDBPack(const VELTUSER *user, char **buffer, int *size) {
  // A buffer that is passed in must come with a positive size.
  if (user == nullptr || buffer == nullptr || size == nullptr || (*buffer != nullptr && *size <= 0)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  if (user->szName == nullptr || user->szName[0] == '\0') {
    VLIBErrSet(VLIB_ERR_BAD_USER_NAME, kSource, __LINE__);
    return -1;
  }
  auto text = [](const char *value) { return value == nullptr ? "" : value; };
  const char *format = "%s:x:%d:%d:%s:%s:%s";
  // For "bob" with uid 1001, gid 100 and every other field NULL, the line is "bob:x:1001:100:::",
  // 17 characters, so the function returns 18.
  int length = snprintf(nullptr, 0, format, user->szName, user->uid, user->gid, text(user->szDesc), text(user->szHome),
                        text(user->szShell));
  int allocated = *buffer == nullptr ? 0 : *size;
  if (VELTCheckAndRealloc(reinterpret_cast<void **>(buffer), &allocated, length + 1) != 0) {
    syslog(LOG_ERR, "%s:%d VELTCheckAndRealloc() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  *size = allocated;
  snprintf(*buffer, static_cast<size_t>(length) + 1, format, user->szName, user->uid, user->gid, text(user->szDesc),
           text(user->szHome), text(user->szShell));
  return length + 1;
}
