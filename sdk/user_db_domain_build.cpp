/*
 * Fills the name store with a placeholder record for each domain user listed in
 * VELT_DOMAIN_USER_FILE. This happens only when the Samba domain query reports this machine as
 * both a member and running; otherwise it returns 0 with nothing written. Each record is
 * "name:x:-1:-1:::" stored under the key made from the name, and the store's domain expiry time is
 * set once every line has been handled.
 */
#include <syslog.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "user_store_internal.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int UserDBDomainBuild(VELTBDB *names) {
  char domain[64];
  int member = 0, running = 0;
  if (VELTSmbDomainQuery(domain, sizeof domain, &member, &running) != 0 || member != 1 || running != 1) return 0;
  bool any = false;
  int result = UserFileEachLine(VELT_DOMAIN_USER_FILE, [names, &any](char *line, int) {
    std::string name;
    // Lines that yield no user name are skipped; any named line counts as a user for the final
    // log.
    if (UserDomainLineName(line, &name) == 0) return 0;
    any = true;
    char key[VELT_USER_KEY_MAX];
    if (UserKeyFromName(name.c_str(), key) < 0) {
      syslog(LOG_ERR, "%s:%d VLIBUnicodeUTF8StrUpper failed [%s]", kSource, __LINE__, name.c_str());
      return VLIBErrGet() == VLIB_ERR_BAD_USER_NAME ? 0 : -1;  // too long for a key: that user only
    }
    // uid and gid are both -1, which the enumerator lets past its low-uid filter.
    std::string record = name + ":x:-1:-1:::";
    if (VELTBDbSet(names, key, static_cast<int>(strlen(key)) + 1, record.c_str(),
                   static_cast<int>(record.size()) + 1) != 0) {
      syslog(LOG_ERR, "%s:%d VELTBDbSet() failed! velterr=0x%04X", kSource, __LINE__, VLIBErrGet());
      return -1;
    }
    return 0;
  });
  if (result != 0) {
    if (VLIBErrGet() == VLIB_ERR_OPEN)
      syslog(LOG_ERR, "%s:%d fopen(%s) failed. errno=%s", kSource, __LINE__, VELT_DOMAIN_USER_FILE, strerror(errno));
    return -1;
  }
  if (!any) syslog(LOG_INFO, "%s:%d domain user build nothing", kSource, __LINE__);
  // This is reached only when every line was either stored or skipped.
  VELTBDbDomainExpireTimeSet(names);
  return 0;
}
