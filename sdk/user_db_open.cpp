#include "velt/user.h"

VELTUSERDB *VELTUserDBOpen() {
  VELTUSERDB *handle = nullptr;
  int opened = VELTUserDBOpenFile(&handle, VELT_USER_DB_PREFIX);
  if (opened < 0) return nullptr;
  // A failed check leaves the complete store that was opened.
  if (opened == 0) VELTUserDBCheckAndRebuild(&handle);
  return handle;
}
