#include <cstring>

#include "velt/share.h"

// Returns 1 when name is exactly "satashare" or "satabackup", case-sensitive, and 0 otherwise,
// including for NULL.
int ShareIsSataShare(const char *name) {
  return name != nullptr && (strcmp(name, "satashare") == 0 || strcmp(name, "satabackup") == 0) ? 1 : 0;
}
