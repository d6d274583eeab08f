/*
 * 1 only when the flash kind query succeeds and reports the MSys flag; otherwise 0.
 */
#include "flash/flash_io.h"
#include "velt/mtd.h"

int VELTMTDIsMSysDevice(void) {
  uint32_t flags = 0;
  return FlashQueryKind(&flags) == 0 && (flags & kFlashKindMSys) != 0 ? 1 : 0;
}
