#include <cstdlib>

#include "bdb_internal.h"
#include "velt/store.h"

int VELTStoreIsChanging(VELTBDB *handle) {
  void *mark = nullptr;
  int size = 0;
  // Most opens find no change in progress: that is no failure.
  int changing = BDbGetIfStored(handle, VELT_BDB_KEY_CHANGING, VELT_BDB_KEY_CHANGING_LENGTH, &mark, &size) == 1 ? 1 : 0;
  free(mark);
  return changing;
}
