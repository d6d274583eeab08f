/*
 * Writes a checked MTU for an interface as the quoted key "<if>_mtu" in /etc/veltinfo.conf while
 * holding the veltinfo exclusive lock.
 */
#include <syslog.h>

#include <cstdio>

#include "net_checks.h"
#include "velt/net.h"
#include "vlib/error.h"
#include "vlib/file.h"
#include "vlib/lock.h"

namespace {
constexpr const char *kSettingsFile = "/etc/veltinfo.conf";
constexpr const char *kSource = "net_conf_set_mtu_value";
}  // namespace

int VELTNetConfSetMTUValue(const char *mtu, const char *interfaceName) {
  int value = 0;
  if (!VELTINetIsInterfaceName(interfaceName) || !VELTINetMtuParse(mtu, &value)) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  // "eth0" gives "eth0_mtu", while a name of 11 or more characters fills the key and leaves no
  // room for the suffix.
  char key[12];  // "<if>_mtu", cut to 11 characters
  std::snprintf(key, sizeof key, "%s_mtu", interfaceName);
  if (ErrVLIBFileLock(VLIB_LOCK_VELTINFO | VLIB_LOCK_EXCLUSIVE, 5) != 0) {
    syslog(LOG_ERR, "%s (%d) Failed to lock veltinfo(%X)", kSource, __LINE__, VLIBErrGet());
    return -1;
  }
  int result = 0;
  if (VLIBFileSetKeyValue(kSettingsFile, key, mtu, VLIB_QUOTED_KEY_VALUE_FORMAT) < 0) {
    syslog(LOG_ERR, "%s (%d) Failed to set MTU value(%X)", kSource, __LINE__, VLIBErrGet());
    result = -1;
  }
  // Unlock is tried even after a failed write, and its own failure also makes the result -1.
  if (VLIBFileUnlock(VLIB_LOCK_VELTINFO) != 0) {
    syslog(LOG_ERR, "%s (%d) Failed to unlock veltinfo(%X)", kSource, __LINE__, VLIBErrGet());
    result = -1;
  }
  return result;
}
