#include <syslog.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config_steps.h"
#include "velt/account.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/rewrite.h"

namespace {

constexpr int kGuestUid = 1025;
// The application masks of a user line: without and with downloads.
constexpr int kApplications = 3;
constexpr int kApplicationsWithDownload = 11;

int ApplicationMask() {
  char enabled[4] = {};
  int read = VLIBFileGetKeyValue("/etc/veltinfo.conf", "download_enabled", enabled, sizeof enabled, 0);
  if (read < 0)
    syslog(LOG_ERR, "%s:%d VLIBFileGetKeyValue failed. velterr=[0x%04X]", "updater", __LINE__, VLIBErrGet());
  return read > 0 && std::strcmp(enabled, "yes") == 0 ? kApplicationsWithDownload : kApplications;
}

// One "name:mask:mail" line per user (uid above guest's); false when the
// users cannot be listed or a line cannot be written.
bool WriteUsers(VLIBIRewriteOutput &output) {
  int mask = ApplicationMask();
  VELTLOCALUSERINFO *users = nullptr;
  if (VELTLocalUserInfoEnum(&users) < 0) {
    syslog(LOG_ERR, "%s:%d VELTLocalUserInfoEnum failed. velterr=[0x%04X]", "updater", __LINE__, VLIBErrGet());
    return false;
  }
  bool written = true;
  for (const VELTLOCALUSERINFO *user = users; written && user != nullptr; user = user->pNext) {
    if (user->uid <= kGuestUid) continue;
    char mail[1024] = {};
    if (VLIBFileGetKeyValue("/etc/mail", user->szName, mail, sizeof mail, 0) < 0) {
      syslog(LOG_ERR, "%s:%d VLIBFileGetKeyValue failed. velterr=[0x%04X]", "updater", __LINE__, VLIBErrGet());
      mail[0] = '\0';
    }
    char line[1524];
    std::snprintf(line, sizeof line, "%s:%d:%s\n", user->szName, mask, mail);
    written = output.write(line);
    if (!written) syslog(LOG_ERR, "%s:%d fprintf failed. errno:%d, message:%m", "updater", __LINE__, errno);
  }
  VELTLocalUserInfoFree(&users);
  return written;
}

}  // namespace

// The file is replaced only whole: a failure leaves the old one.
void UPDTWriteVeltUserConf(void) {
  VLIBIRewriteRequest request{.path = VELT_USER_CONF_FILE, .createWhenMissing = true};
  request.setOwnerAndMode = true;
  request.uid = 0;
  request.gid = 0;
  request.mode = 0644;
  int rewritten = VLIBIRewriteFile(request, [](std::FILE *, VLIBIRewriteOutput &output) {
    // Even no user at all replaces the file (with an empty one).
    return WriteUsers(output) ? 1 : -1;
  });
  if (rewritten < 0) syslog(LOG_ERR, "%s(%d) Create /etc/veltuser failed.", "updater", __LINE__);
}
