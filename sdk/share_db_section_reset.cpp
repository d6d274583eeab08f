/*
 * Empties the lines of a reserved section or the keys of a share section for reuse. Any other
 * type, or a missing container, returns -1.
 */
#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

constexpr const char *kSource = __FILE_NAME__;

int ShareDBSectionReset(VLIBSZLIST *lines, VLIBSZHASH *keys, int sectionType) {
  if (sectionType == VELT_SHARE_SECTION_RESERVED && lines != nullptr) {
    VLIBSzListReset(lines);
    return 0;
  }
  if (sectionType == VELT_SHARE_SECTION_SHARE && keys != nullptr) {
    VLIBSzHashClear(keys);
    return 0;
  }
  VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
  return -1;
}
