/*
 * 1 when name is root, admin or rsync in any letter case; null or any other name gives 0.
 */
#include <strings.h>

#include <initializer_list>

#include "velt/rsync.h"

int NetBackupIsReservedName(const char *name) {
  if (name == nullptr) return 0;
  for (const char *reserved : {"root", "admin", "rsync"})
    if (strcasecmp(name, reserved) == 0) return 1;
  return 0;
}
