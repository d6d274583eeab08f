/*
 * Reports the domain name from the global section of /usr/velt/etc/smb.conf: the realm under ads
 * security, otherwise the workgroup. member becomes 1 for ads or domain security and 0 otherwise,
 * and running, when given, gets SambaRunningGet's value. The result is 0, or -1 with an error set.
 */
#include <syslog.h>

#include <cstring>

#include "velt/user.h"
#include "vlib/error.h"
#include "vlib/section.h"
#include "vlib/szhash.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTSmbDomainQuery(char *buffer, int size, int *member, int *running) {
  if (buffer == nullptr || size <= 0 || member == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // Freed once at the end, whichever branch runs.
  VLIBSZHASH *global = VLIBSzHashAlloc(1024);
  if (global == nullptr) {
    VLIBErrSet(VLIB_ERR_OUT_OF_MEMORY, kSource, __LINE__);
    return -1;
  }
  int result = -1;
  if (VLIBFileGetSection("/usr/velt/etc/smb.conf", "global", &global) < 0) {
    syslog(LOG_ERR, "%s:%d VLIBFileGetSection failed [%X]!!", kSource, __LINE__, VLIBErrGet());
  } else if (const char *security = SzVLIBSzHashGetValue(global, "security"); security == nullptr) {
    syslog(LOG_ERR, "%s:%d key [security] not found or error!!", kSource, __LINE__);
    VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
  } else {
    // Compared exactly, letter case included: security = ads reads realm and gives member 1, while
    // security = user reads workgroup and gives member 0.
    bool ads = strcmp(security, "ads") == 0;
    const char *nameKey = ads ? "realm" : "workgroup";
    const char *name = SzVLIBSzHashGetValue(global, nameKey);
    if (name == nullptr) {
      syslog(LOG_ERR, "%s:%d key [%s] not found or error!!", kSource, __LINE__, nameKey);
      VLIBErrSet(VLIB_ERR_NOT_FOUND, kSource, __LINE__);
    } else {
      // Always terminated: a long name is cut.
      memset(buffer, 0, static_cast<size_t>(size));
      // With size 8 only 7 characters are kept, so "WORKGROUP" becomes "WORKGRO".
      strncpy(buffer, name, static_cast<size_t>(size) - 1);
      *member = ads || strcmp(security, "domain") == 0 ? 1 : 0;
      if (running != nullptr) *running = SambaRunningGet();
      result = 0;
    }
  }
  VLIBSzHashFree(global);
  return result;
}
