/*
 * Adds the domain's groups to the name store only when the Samba query reports this host as a
 * running domain member; otherwise it returns 0 with no change. Each line that names a group is
 * stored under its UTF-8 upper-cased name. The domain expiry time is then set.
 */
#include <syslog.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "group_store_internal.h"
#include "user_store_internal.h"
#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = __FILE_NAME__;

int GroupDBDomainBuild(VELTBDB *names) {
  char domain[64];
  int member = 0, running = 0;
  if (VELTSmbDomainQuery(domain, sizeof domain, &member, &running) != 0 || member != 1 || running != 1) return 0;
  bool any = false;
  int result = UserFileEachLine(VELT_DOMAIN_GROUP_FILE, [names, &any](char *line, int) {
    std::string name;
    if (UserDomainLineName(line, &name) == 0) return 0;
    any = true;
    char key[256];
    int length = VLIBUnicodeUTF8StrUpper(name.c_str(), key, sizeof key);
    if (length < 0 || length >= static_cast<int>(sizeof key)) {
      syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed [%s]", kSource, __LINE__, name.c_str());
      return length < 0 ? -1 : 0;  // too long for a key: that group only
    }
    // Example: the name "DOM\Staff" is stored as "DOM\Staff:x:-1:" under the key "DOM\STAFF", with
    // gid -1 and no members.
    std::string record = name + ":x:-1:";
    if (VELTBDbSet(names, key, length + 1, record.c_str(), static_cast<int>(record.size()) + 1) != 0) {
      syslog(LOG_ERR, "%s:%d VELTBDbSet() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    return 0;
  });
  if (result != 0) {
    if (VLIBErrGet() == VLIB_ERR_OPEN)
      syslog(LOG_ERR, "%s:%d fopen(%s) failed. errno=%s", kSource, __LINE__, VELT_DOMAIN_GROUP_FILE, strerror(errno));
    return -1;
  }
  if (!any) syslog(LOG_INFO, "%s:%d domain group build nothing", kSource, __LINE__);
  // Reached also when no group line was found, so the expiry time is set either way.
  VELTBDbDomainExpireTimeSet(names);
  return 0;
}
