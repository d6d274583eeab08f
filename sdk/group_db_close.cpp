/*
 * Closes each open store file of the handle, skipping null ones, then frees the handle.
 */
#include <cstdlib>

#include "group_store_internal.h"

void VELTGroupDBClose(VELTGROUPDB *handle) {
  if (handle == nullptr) return;
  for (const GroupStoreFile &file : kGroupStoreFiles)
    if (handle->*file.member != nullptr) VELTBDbClose(handle->*file.member);
  free(handle);
}
