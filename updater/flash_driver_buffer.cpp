/*
 * Takes the driver's buffer with FlashDriverBuffer(1) and gives it back with FlashDriverBuffer(0).
 * An errno of ENOSYS on allocation counts as success, so kernels without the call still go on.
 */
#include "flash_driver_buffer.h"

#include <syslog.h>

#include <cerrno>

#include "flash/flash_io.h"
#include "update_message.h"
#include "upgrade_result.h"

int UPDTAllocDriverBuffer(void) {
  if (FlashDriverBuffer(1) == 0) return UPGRADE_SUCCESS;
  // errno is kept before syslog, which may change it.
  int error = errno;
  syslog(LOG_ERR, "%s(%d): fail to malloc mtd driver buffer, error = %d", "main", __LINE__, error);
  if (error == ENOSYS) return UPGRADE_SUCCESS;
  UPDTSetExtraMessage("Please reboot the system and upgrade immediately.");
  return UPGRADE_ERR_DRIVER_BUFFER;
}

void UPDTFreeDriverBuffer(void) {
  if (FlashDriverBuffer(0) != 0)
    syslog(LOG_ERR, "%s(%d): fail to free mtd driver buffer, error = %d", "main", __LINE__, errno);
}
