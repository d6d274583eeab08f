// The dump's targets in the order they are renamed and removed, and whether
// each holds secrets.
#pragma once

#include "velt/user.h"

struct UserDumpTarget {
  const char *path;
  int secret;
};
inline constexpr UserDumpTarget kUserDumpTargets[4] = {
    {VELT_SMBPASSWD_FILE, 1}, {VELT_SHADOW_FILE, 1}, {VELT_PASSWD_FILE, 0}, {VELT_USER_CONF_FILE, 0}};
