// Old builds (without the flash driver's buffer) can only be updated soon
// after a restart.
#pragma once

inline constexpr long kMaxUptimeSeconds = 300;

// 0 when the appliance was started at most kMaxUptimeSeconds ago; else
// UPGRADE_ERR_REBOOT_NEEDED with the reboot message written.
int UPDTCheckUptime(void);
