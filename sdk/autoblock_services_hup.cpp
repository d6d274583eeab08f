#include <syslog.h>

#include "velt/autoblock.h"
#include "vlib/proc.h"

constexpr const char *kSource = "autoblock_services_hup";

namespace {

// Fixed text: nothing from outside reaches the shell.
constexpr const char *kHupCommand = "/bin/kill -HUP `/bin/pidof ftpd` > /dev/null 2>&1";

}  // namespace

void AutoBlockServicesHup(void) {
  if (VELTProcExec("/bin/sh", "-c", kHupCommand) != 0) syslog(LOG_ERR, "%s:%d Failed to hup ftpd", kSource, __LINE__);
}
