/*
 * Unpacks stored group text into a new record, or frees it and returns null.
 */
#include "velt/group.h"

VELTGROUP *VELTGroupAlloc(const char *text) {
  VELTGROUP *group = nullptr;
  if (VELTGroupDBUnpack(text, &group) != 0) {
    VELTGroupFree(group);
    return nullptr;
  }
  return group;
}
