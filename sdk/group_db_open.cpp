#include "velt/group.h"

VELTGROUPDB *VELTGroupDBOpen() {
  VELTGROUPDB *handle = nullptr;
  int opened = VELTGroupDBOpenFile(&handle, VELT_GROUP_DB_PREFIX);
  if (opened < 0) return nullptr;
  // A failed check leaves the complete store that was opened.
  if (opened == 0) VELTGroupDBCheckAndRebuild(&handle);
  return handle;
}
