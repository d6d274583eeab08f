// Old builds (without the flash driver's buffer) can only be updated soon
// after a restart.
#pragma once

#include <sys/sysinfo.h>

inline constexpr long kMaxUptimeSeconds = 300;

// Fills the record as sysinfo(2) does: 0, or -1 on failure.
using SystemInfoReader = int (*)(struct sysinfo *);

// 0 on the low-end edition, in the installer's ramdisk, or when the
// appliance was started at most kMaxUptimeSeconds ago; else (also when the
// uptime cannot be read) UPGRADE_ERR_REBOOT_NEEDED with the reboot message
// written.
int UPDTCheckUptime(SystemInfoReader readSystemInfo = sysinfo);
