#include <strings.h>

#include <initializer_list>

#include "velt/share.h"
#include "vlib/error.h"

int VELTShareSectionTypeGet(const char *name) {
  if (name == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
    return -1;
  }
  for (const char *reserved : {"global", "home", "printers"})
    if (strcasecmp(name, reserved) == 0) return VELT_SHARE_SECTION_RESERVED;
  return VELT_SHARE_SECTION_SHARE;
}
