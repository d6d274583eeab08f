/*
 * Closes each of the handle's five stores that is set and then frees the handle itself; a NULL
 * handle is ignored.
 */
#include <cstdlib>
#include <initializer_list>

#include "velt/user.h"

void VELTUserDBClose(VELTUSERDB *handle) {
  if (handle == nullptr) return;
  for (VELTBDB *store : {handle->pPWDName, handle->pPWDUID, handle->pPWDSMB, handle->pPWDVeltser, handle->pPWDShadow})
    if (store != nullptr) VELTBDbClose(store);
  free(handle);
}
