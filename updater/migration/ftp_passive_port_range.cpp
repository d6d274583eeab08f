#include <syslog.h>

#include <cstdio>
#include <cstdlib>

#include "migration_steps.h"
#include "vlib/file.h"

namespace {

constexpr const char *kVeltInfo = "/etc/veltinfo.conf";
constexpr long kMostPorts = 128;

enum class PortRead { Error, Missing, Read };

// A port key as a number. A key that is absent or not a whole decimal
// number is Missing: the range is then left as it is rather than rebuilt
// from a made-up 0.
PortRead ReadPort(const char *key, const char *failure, long &port) {
  char text[128] = {};
  int read = VLIBFileGetKeyValue(kVeltInfo, key, text, sizeof text, 0);
  if (read < 0) {
    syslog(LOG_ERR, failure, "updater", __LINE__, "UpdateFTPPassivePortRange");
    return PortRead::Error;
  }
  if (read == 0) return PortRead::Missing;
  char *end = nullptr;
  port = std::strtol(text, &end, 10);
  return end != text && *end == '\0' ? PortRead::Read : PortRead::Missing;
}

}  // namespace

int UpdateFTPPassivePortRange(void) {
  long low = 0;
  long high = 0;
  PortRead lowRead = ReadPort("ftplowport", "%s:%d(%s) VLIBFileGetKeyValue(SZF_VELT_INFO, SZK_FTP_LOW_PORT) fail", low);
  if (lowRead == PortRead::Error) return -1;
  PortRead highRead =
      ReadPort("ftphighport", "%s:%d(%s) VLIBFileGetKeyValue(SZF_VELT_INFO, SZK_FTP_HIGH_PORT) fail", high);
  if (highRead == PortRead::Error) return -1;
  if (lowRead == PortRead::Missing || highRead == PortRead::Missing) return 0;
  if (high - low + 1 <= kMostPorts) return 0;

  char value[32];
  std::snprintf(value, sizeof value, "%ld", low + kMostPorts - 1);
  if (VELTINFOSetKeyValue("ftphighport", value) < 0) {
    syslog(LOG_ERR, "%s:%d(%s) VELTINFOSetKeyValue(SZK_FTP_HIGH_PORT, szBuf=[%s]) fail", "updater", __LINE__,
           "UpdateFTPPassivePortRange", value);
    return -1;
  }
  return 0;
}
