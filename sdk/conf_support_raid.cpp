#include <strings.h>
#include <syslog.h>

#include <cstdio>

#include "velt/model.h"

constexpr const char *kSource = "conf_support_raid";

namespace {

// The appliance's own key reader answers with the factory value on one line.
constexpr const char *kSupportRaidQuery = "/bin/get_key_value /etc.defaults/veltinfo.conf supportraid";

}  // namespace

int VELTConfSupportRaid(void) {
  std::FILE *answer = popen(kSupportRaidQuery, "r");
  if (answer == nullptr) {
    syslog(LOG_ERR, "%s:%d Failed to popen cmd = '%s', errno=%m", kSource, __LINE__, kSupportRaidQuery);
    return 0;
  }
  char line[8] = {};
  bool supported = std::fgets(line, sizeof line, answer) != nullptr && strncasecmp(line, "yes", 3) == 0;
  pclose(answer);
  return supported ? 1 : 0;
}
