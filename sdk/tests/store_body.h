// Helpers of the user-store tests: the generated appliance files installed
// in a throwaway root, and a check for bodies that run in the root, which
// reports the failing line and the library's error code on standard error.
#pragma once

#include <cstdio>
#include <string>

#include "approot/appliance_root.h"
#include "user_fixture.h"
#include "vlib/error.h"

#define STORE_CHECK(condition)                                                                    \
  do {                                                                                            \
    if (!(condition)) {                                                                           \
      fprintf(stderr, "%s:%d: %s (velterr=0x%04X)\n", __FILE__, __LINE__, #condition, VLIBErrGet()); \
      fflush(stderr);                                                                             \
      return 1;                                                                                   \
    }                                                                                             \
  } while (0)

inline void InstallUserFiles(approot::ApplianceRoot &root, const userfixture::Files &files,
                             const char *guestSupport = "yes") {
  root.writeFile("/etc/passwd", files.passwd);
  root.writeFile("/etc/shadow", files.shadow, 0600);
  root.writeFile("/etc/veltuser.conf", files.settings);
  root.writeFile("/usr/velt/etc/private/smbpasswd", files.smbpasswd, 0600);
  root.writeFile("/usr/velt/etc/private/domain_user", files.domainUserList);
  root.writeFile("/usr/velt/etc/smb.conf", files.smbConf);
  root.writeFile("/etc/veltinfo.conf", files.veltinfo);
  root.writeFile("/etc.defaults/veltinfo.conf", std::string("guestsupport=\"") + guestSupport + "\"\n");
  root.installStandIn("/usr/velt/bin/veltlogset1");
}

// The four user files as the root holds them.
struct UserFileTexts {
  std::string passwd, shadow, settings, smbpasswd;
};

inline UserFileTexts ReadUserFiles(const approot::ApplianceRoot &root) {
  return {root.readFile("/etc/passwd"), root.readFile("/etc/shadow"), root.readFile("/etc/veltuser.conf"),
          root.readFile("/usr/velt/etc/private/smbpasswd")};
}
