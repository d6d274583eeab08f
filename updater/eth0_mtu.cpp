/*
 * Lowers eth0's MTU to 1500 for flashing and puts it back afterwards. The two file-level globals
 * carry the saved value from the lowering to the restore and to UPDTKeptEth0Mtu.
 */
#include "eth0_mtu.h"

#include <strings.h>

#include <cstring>

#include "velt/net.h"
#include "vlib/file.h"

namespace {

constexpr const char *kFlashingMtu = "1500";

bool gEth0MtuTouched;
char gSavedEth0Mtu[16];

bool ModelSupportsMtu() {
  char support[8] = {};
  return VLIBFileGetKeyValue("/etc.defaults/veltinfo.conf", "supportMTU", support, sizeof support, 0) > 0 &&
         strcasecmp(support, "yes") == 0;
}

}  // namespace

void UPDTLowerEth0Mtu(void) {
  if (!ModelSupportsMtu()) return;
  char mtu[sizeof gSavedEth0Mtu] = {};
  if (VLIBFileGetKeyValue("/etc/veltinfo.conf", "eth0_mtu", mtu, sizeof mtu, 0) <= 0) return;
  if (std::strcmp(mtu, kFlashingMtu) == 0) return;
  std::strcpy(gSavedEth0Mtu, mtu);
  // Marked before the set and whatever its result, so the restore still runs.
  gEth0MtuTouched = true;
  VELTNetSetMTUValue(kFlashingMtu, "eth0");
}

void UPDTRestoreEth0Mtu(void) {
  if (!gEth0MtuTouched) return;
  VELTNetSetMTUValue(gSavedEth0Mtu, "eth0");
  gEth0MtuTouched = false;
}

const char *UPDTKeptEth0Mtu(void) { return gEth0MtuTouched ? gSavedEth0Mtu : nullptr; }
