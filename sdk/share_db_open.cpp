#include "velt/share.h"

VELTSHAREDB *VELTShareDBOpen() {
  VELTSHAREDB *handle = nullptr;
  int opened = VELTShareDBOpenFile(&handle, VELT_SHARE_DB_PATH);
  if (opened < 0) return nullptr;
  // A failed check leaves the complete store that was opened.
  if (opened == 0) VELTShareDBCheckAndRebuild(&handle);
  return handle;
}
