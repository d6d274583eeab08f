/*
 * Closes a handle's store, if open, then frees the handle; null is ignored.
 */
#include <cstdlib>

#include "velt/share.h"

void VELTShareDBClose(VELTSHAREDB *handle) {
  if (handle == nullptr) return;
  if (handle->pShare != nullptr) VELTBDbClose(handle->pShare);
  free(handle);
}
