// The flash driver's buffer (system call 405 of the appliance's kernel),
// which newer builds take before flashing and give back at the end.
#pragma once

// Allocates the buffer. 0 when it was had, or when the kernel lacks the call
// (ENOSYS); UPGRADE_ERR_DRIVER_BUFFER (with the reboot message written)
// otherwise.
int UPDTAllocDriverBuffer(void);
// Gives the buffer back; a failure is only logged.
void UPDTFreeDriverBuffer(void);
