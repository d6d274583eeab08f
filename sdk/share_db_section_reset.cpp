#include "velt/share.h"
#include "vlib/error.h"
#include "vlib/szhash.h"
#include "vlib/szlist.h"

int ShareDBSectionReset(VLIBSZLIST *lines, VLIBSZHASH *keys, int sectionType) {
  if (sectionType == VELT_SHARE_SECTION_RESERVED && lines != nullptr) {
    VLIBSzListReset(lines);
    return 0;
  }
  if (sectionType == VELT_SHARE_SECTION_SHARE && keys != nullptr) {
    VLIBSzHashClear(keys);
    return 0;
  }
  VLIBErrSet(VLIB_ERR_BAD_PARAMETER, __FILE_NAME__, __LINE__);
  return -1;
}
