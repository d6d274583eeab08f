// Helpers of the user-store tests: the generated appliance files installed
// in a throwaway root, and a check for bodies that run in the root, which
// reports the failing line and the library's error code on standard error.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "approot/appliance_root.h"
#include "user_fixture.h"
#include "vlib/error.h"
#include "vlib/str.h"

#define STORE_CHECK(condition)                                                                       \
  do {                                                                                               \
    if (!(condition)) {                                                                              \
      fprintf(stderr, "%s:%d: %s (velterr=0x%04X)\n", __FILE__, __LINE__, #condition, VLIBErrGet()); \
      fflush(stderr);                                                                                \
      return 1;                                                                                      \
    }                                                                                                \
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

// The lines of grpck's report on the root's "/etc/group" (read against its
// "/etc/passwd") beyond what the appliance's own format brings: the gid
// index line, group names with inner blanks and members of the Windows
// domain, whom only Samba knows.
inline std::vector<std::string> GrpckComplaints(const approot::ApplianceRoot &root) {
  std::string output = root.hostPath("/tmp/grpck.out").string();
  std::string command = "grpck -r -R " + ShellQuoted(root.hostRoot().string()) + " >" + ShellQuoted(output) + " 2>&1";
  if (system(command.c_str()) == -1) return {"grpck could not be started"};
  std::string report = root.readFile("/tmp/grpck.out");
  std::vector<std::string> complaints;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    std::string line = report.substr(start, end - start);
    start = end == std::string::npos ? report.size() : end + 1;
    bool indexLine = line == "invalid group file entry" || line.find("'#$_@GID__INDEX@_$") != std::string::npos;
    size_t quote = line.find("invalid group name '");
    bool blankName = quote != std::string::npos && line.substr(quote + 20).find(' ') < line.rfind('\'') - quote - 20;
    bool domainMember = line.find("VELTDOM\\") != std::string::npos;
    if (!line.empty() && line != "grpck: no changes" && !indexLine && !blankName && !domainMember)
      complaints.push_back(line);
  }
  return complaints;
}
