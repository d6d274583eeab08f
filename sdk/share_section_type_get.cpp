/*
 * Classifies a section name as reserved (global, home, printers, any letter case) or as a share; a
 * null name sets a bad-parameter error and returns -1.
 */
#include <strings.h>

#include <initializer_list>

#include "velt/share.h"
#include "vlib/error.h"

constexpr const char *kSource = __FILE_NAME__;

int VELTShareSectionTypeGet(const char *name) {
  if (name == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  for (const char *reserved : {"global", "home", "printers"})
    if (strcasecmp(name, reserved) == 0) return VELT_SHARE_SECTION_RESERVED;
  return VELT_SHARE_SECTION_SHARE;
}
