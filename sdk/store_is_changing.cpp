#include <cstdlib>

#include "velt/store.h"

int VELTStoreIsChanging(VELTBDB *handle) {
  void *mark = nullptr;
  int size = 0;
  int changing = VELTBDbGet(handle, VELT_BDB_KEY_CHANGING, VELT_BDB_KEY_CHANGING_LENGTH, &mark, &size) == 0 ? 1 : 0;
  free(mark);
  return changing;
}
